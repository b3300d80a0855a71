// The input-script reader: any bytes give events or one clear "FILE:LINE: …"
// message, never a crash; what it accepts plays into SDL events without fault.
// Seed corpus: tests/data/platform/fuzz_corpus_input_script.
#include "platform/input_script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::InputScript s = engine::parseInputScript(text, "f");
    if (!s.ok) {
        if (s.error.rfind("f:", 0) != 0 || !s.events.empty()) std::abort();
        return 0;
    }
    uint64_t last = 0;
    for (const auto& e : s.events) {
        if (e.frame < 1 || e.frame < last || e.line < 1) std::abort();
        last = e.frame;
        if ((e.kind == engine::ScriptEvent::Kind::Text || e.kind == engine::ScriptEvent::Kind::Compose) &&
            e.text.find('\0') != std::string::npos)
            std::abort();
    }
    engine::ScriptPlayer player;
    player.schedule(s.events);
    std::vector<SDL_Event> out;
    auto play = [&](uint64_t frame) {
        out.clear();
        player.eventsForFrame(frame, 1280, 720, 1, out);
        for (const SDL_Event& e : out)
            if (e.type == SDL_TEXTINPUT && std::char_traits<char>::length(e.text.text) >= sizeof e.text.text)
                std::abort();
    };
    uint64_t played = 0;
    for (const auto& e : s.events)
        if (e.frame != played) play(played = e.frame);
    play(last + 1);  // the releases a key's modifiers and a tap leave for the next frame
    if (!player.empty()) std::abort();
    return 0;
}
