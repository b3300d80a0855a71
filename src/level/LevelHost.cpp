/*
 * Creates the shared LevelHost on first use and returns it.
 */
#include "level/LevelHost.h"

LevelHost& LevelHost::current() {
    static LevelHost host;
    return host;
}
