// The one table of platform default input offsets (the conductor's "use the default"
// and the controller's "never calibrated" both read it).
#include "core/InputOffsetDefaults.h"

#include <gtest/gtest.h>

TEST(InputOffsetDefaults, EveryPlatformHasItsOffset) {
    struct Case {
        const char* platform;
        const char* os;
        std::optional<float> offset;
    };
    const Case cases[] = {
        {"Mac OS X", "", 0.04f},
        {"macOS", "", 0.04f},
        {"Windows", "Microsoft Windows 10.0.19045", 0.17f},
        {"Windows", "Microsoft Windows 6.1.7601", 0.15f},
        {"Emscripten", "", 0.05f},
        {"Android", "", 0.23f},
        {"iOS", "", std::nullopt},
        {"Linux", "", 0.1f},
        {"", "", 0.1f},
    };
    for (const Case& c : cases) EXPECT_EQ(DefaultInputOffset(c.platform, c.os), c.offset) << c.platform << " " << c.os;
}

TEST(InputOffsetDefaults, ThisDesktopUsesTheDefaultOfAnyOtherPlatform) {
    EXPECT_FLOAT_EQ(DefaultInputOffsetHere(0.3f), 0.1f);
}
