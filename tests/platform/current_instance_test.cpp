// The process-wide services' current(): the most recently made live instance, also
// when a new one is made before the old one goes (as a test that replaces its
// fixture does) and the two are destroyed out of order.
#include "platform/engine.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

template <class T, class Make>
void checkOutOfOrder(Make make) {
    T* before = T::current();
    std::unique_ptr<T> first = make();
    std::unique_ptr<T> second = make();
    EXPECT_EQ(T::current(), second.get());
    first.reset();
    EXPECT_EQ(T::current(), second.get());
    second.reset();
    EXPECT_EQ(T::current(), before) << "never the first one, destroyed before";
    // And in order.
    first = make();
    second = make();
    second.reset();
    EXPECT_EQ(T::current(), first.get());
    first.reset();
    EXPECT_EQ(T::current(), before);
}

}  // namespace

TEST(CurrentInstance, IsNeverOneThatWasDestroyed) {
    engine::log::setQuiet(true);
    checkOutOfOrder<engine::Engine>([] { return std::make_unique<engine::Engine>(); });
    checkOutOfOrder<engine::Input>([] { return std::make_unique<engine::Input>(); });
    checkOutOfOrder<engine::Preferences>([] { return std::make_unique<engine::Preferences>(); });
    checkOutOfOrder<engine::Host>([] {
        engine::HostConfig config;
        config.headless = true;
        std::string error;
        std::unique_ptr<engine::Host> host = engine::Host::create(config, error);
        EXPECT_NE(host, nullptr) << error;
        return host;
    });
}
