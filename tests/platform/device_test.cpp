// Device services: which addresses may reach the browser, and that they reach it
// as one argument with no shell in between.
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"

#include "env_override.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/stat.h>

using namespace engine;
using testing_support::EnvOverride;
using testing_support::TempFolder;

TEST(Device, OnlyPlainWebAndMailAddressesAreOpenable) {
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://example.org/levels?id=3&x=1", true},
        {"HTTP://EXAMPLE.ORG", true},
        {"mailto:team@example.org", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"-https://example.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\nrm", false},
        {"https://example.org/\x7f", false},
        {"", false},
        {"example.org", false},
    };
    for (auto& c : cases) EXPECT_EQ(device::isOpenableUrl(c.url), c.ok) << c.url;
}

TEST(Device, RefusedAddressIsNeverHandedOnAndSaysWhy) {
    int opened = 0;
    device::setUrlOpener([&](const std::string&) { return ++opened, true; });
    log::Capture capture;
    log::setQuiet(true);
    EXPECT_FALSE(device::openUrl("file:///etc/shadow"));
    log::setQuiet(false);
    EXPECT_TRUE(device::openUrl("https://example.org"));
    device::setUrlOpener(nullptr);
    // Only the https address got as far as the opener; the file address was turned away before it.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(capture.count(LogLevel::Warning, "Refused"), 1);
}

TEST(Device, XdgOpenGetsTheAddressAsItsOnlyArgumentWithoutAShell) {
    // A stand-in xdg-open on PATH records its arguments, one per line.
    TempFolder dir;
    auto record = dir / "args.txt";
    auto script = dir / "xdg-open";
    ASSERT_TRUE(files::writeText(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" +
                                             record.string() + "'; done\n"));
    ::chmod(script.c_str(), 0755);
    // The test's folder comes first, so its xdg-open is found ahead of an installed one.
    EnvOverride path("PATH", (dir.path().string() + ":/usr/bin:/bin").c_str());
    // Each command here would create a file if a shell read the address. ${IFS} takes the place of
    // a space, since an address with a literal space is refused before anything is launched.
    const std::string url = "https://example.org/?q=$(touch${IFS}pwned)&a=1;touch${IFS}pwned2|`touch${IFS}pwned3`";
    ASSERT_TRUE(device::openUrl(url));
    // openUrl may return before the script has run, so the test polls for up to 200 × 10 ms, or 2
    // s.
    for (int i = 0; i < 200 && !files::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(files::exists(record));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the script finish writing
    // One line holding the whole address shows that it was neither split nor expanded; a second
    // argument would have added another line.
    EXPECT_EQ(*files::readText(record), url + "\n");
    for (const char* f : {"pwned", "pwned2", "pwned3"}) {
        EXPECT_FALSE(files::exists(f)) << "nothing in the address ran";
        EXPECT_FALSE(files::exists(dir / f));
    }
}

TEST(Device, MissingXdgOpenIsAWarningNotACrash) {
    TempFolder empty;
    // The empty folder is the whole PATH, so the lookup fails even on a machine that has xdg-open
    // installed.
    EnvOverride path("PATH", empty.path().c_str());
    log::Capture capture;
    log::setQuiet(true);
    EXPECT_FALSE(device::openUrl("https://example.org"));
    log::setQuiet(false);
    EXPECT_EQ(capture.count(LogLevel::Warning, "xdg-open"), 1);
}

TEST(Device, DescribesThePlatformAndQuitsTheEngine) {
    EXPECT_EQ(device::platformName(), "Linux");
    std::string os = device::osDescription();
    EXPECT_NE(os.find("Linux"), std::string::npos) << os;
    device::vibrate(50);  // nothing to vibrate on a desktop; must simply return
    // quit takes no engine argument, so this instance has to exist for the request and its exit
    // code to land on.
    Engine engine;
    device::quit(3);
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(engine.exitCode(), 3);
}
