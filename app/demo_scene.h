// A small scene of tweened shapes shown until the game's own scenes exist.
// Thin stand-in: replaced by the splash once scene flow is built.
#pragma once

namespace engine {
class Engine;
}

void registerDemoScene(engine::Engine& engine);
