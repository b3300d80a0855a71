/*
 * Runs the editor scene around one document: input becomes edits, edits change doc_, and
 * RemakePath carries the change over to the floors. Each frame, update gives the input to one
 * taker (the menu, a question, or the panels and then the play area), and only afterwards brings
 * the chain, song, selection colours and autosave in step. builtChain_ and songCheckedAt_ hold the
 * document versions last handled, so a frame without changes rebuilds nothing. Editing and
 * playtest share the scene and its floors; playMode tells them apart by the play controller's
 * state.
 */
#include "editor/scnEditor.h"

#include "audio/KrEditorUtils.h"
#include "base/GameConstants.h"
#include "core/Pausing.h"
#include "core/scrController.h"
#include "editor/ImGuiLayer.h"
#include "fx/scrCamera.h"
#include "input/KrInput.h"
#include "level/scrFloor.h"
#include "level/scrLevelMaker.h"
#include "platform/dialogs.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/physics2d.h"
#include "platform/render/camera.h"
#include "platform/time.h"
#include "text/KrString.h"

#include <algorithm>
#include <cmath>

namespace Vorlo {

// The path letter is often not the key's own: S lays 'D', D lays 'R' and T lays 'G'. Each path
// letter occurs once in the table, so CreateFloor can find the button to pulse by it.
const std::array<DirectionButtonInfo, 12>& DirectionButtons() {
    using T = FloorDirectionButtonType;
    static const std::array<DirectionButtonInfo, 12> list{{
        {T::D, SDLK_d, "D", 'R', false},
        {T::W, SDLK_w, "W", 'U', false},
        {T::A, SDLK_a, "A", 'L', false},
        {T::S, SDLK_s, "S", 'D', false},
        {T::E, SDLK_e, "E", 'E', false},
        {T::Q, SDLK_q, "Q", 'Q', false},
        {T::Z, SDLK_z, "Z", 'Z', false},
        {T::C, SDLK_c, "C", 'C', false},
        {T::Y, SDLK_y, "Y", 'T', true},
        {T::V, SDLK_v, "V", 'F', true},
        {T::T, SDLK_t, "T", 'G', true},
        {T::B, SDLK_b, "B", 'B', true},
    }};
    return list;
}

// ================================================================== lifecycle

scnEditor::scnEditor() = default;
// Defined here because the header only declares ImGuiLayer, and destroying the unique_ptr needs
// the complete type.
scnEditor::~scnEditor() = default;

void scnEditor::awake() {
    instance_ = this;
    GCS::checkpointNum = 0;
    levelEditor.open = true;
    ui_ = std::make_unique<ImGuiLayer>();
}

void scnEditor::start() {
    camera_ = scrCamera::instance();
    if (scrController* c = controller()) {
        // Editing is the play controller's paused state.
        c->paused = true;
    }
    // Time stands still and the song waits while editing.
    Pausing::Set(true);
    if (!fileToOpen.empty()) {
        const std::string file = fileToOpen;
        // fileToOpen is static and outlives the scene. Emptied first, it is not opened again by
        // the next editor in the same process.
        fileToOpen.clear();
        OpenLevelFile(file);
    }
    RemakePath();
    if (camera_) camera_->ViewObjectInstant({0, 0}, false);
    // The deadline is in unscaled time, which runs on while the editor holds the game's time
    // still.
    nextAutosave_ = engine::Time::unscaledTime + backupInterval;
    if (engine::Host* host = engine::Host::current())
        host->onCloseRequested = [this] { return OnCloseRequested(); };
    // The menu's Quit and C leave through the editor, which asks about unsaved changes.
    levelEditor.quit = [this] { AskBeforeLosing([this] { leaveNow(); }); };
    levelEditor.calibrate = [this] { AskBeforeLosing([this] { calibrateNow(); }); };
    publishPresence();
}

// Takes back what awake and start placed outside this object. The quit, calibrate and close
// callbacks hold `this`, so they must be gone before the editor is. The time scale returns to 1
// because editing leaves it at 0 for whatever scene comes next.
void scnEditor::onDestroy() {
    if (instance_ == this) instance_ = nullptr;
    stopTapTempo();
    levelEditor = LevelEditorPresence{};
    if (engine::Host* host = engine::Host::current()) host->onCloseRequested = nullptr;
    EditorAudioContext::current().levelPath.clear();
    ui_.reset();
    engine::Time::timeScale = 1;
}

void scnEditor::publishPresence() {
    if (levelEditor.levelPath != doc_.path()) {
        levelEditor.levelPath = doc_.path();
        EditorAudioContext::current().levelPath = doc_.path();
    }
    EditorAudioContext::current().version = EditorConstants::version;
}

// A controller still waiting for its start does not count as playing, even if it is not paused;
// update then puts it back into the paused state.
bool scnEditor::playMode() const {
    const scrController* c = controller();
    return c && !c->paused && !c->startHeld();
}

// ================================================================== per frame

void scnEditor::update() {
    engine::Input* in = engine::Input::current();
    engine::Host* host = engine::Host::current();
    const double dt = engine::Time::unscaledDeltaTime;
    // Editing is the controller's paused state, whatever order the scene started in.
    if (scrController* c = controller(); c && c->startHeld() && !c->paused) {
        c->paused = true;
        engine::Time::timeScale = 0;
    }
    // The panels draw only in a frame that has input (a bare scene in a benchmark has none).
    const bool drawing = in && ui_;
    // beginFrame here and endFrame near the end of update enclose all drawing and depend on the
    // same flag, so neither runs without the other.
    if (drawing) {
        SDL_Point size = host ? host->windowSize() : SDL_Point{1280, 720};
        ui_->beginFrame(*in, {float(size.x), float(size.y)}, host ? host->pixelScale() : 1.f, dt);
    }
    // The click or key that closed a file dialog is not read again.
    if (KrInput::pauseMenuShowing && !question_) {
        // The menu reads its own keys and pointer; the editor's shortcuts wait.
    } else if (question_) {
        // A question takes every key and click until it is answered.
        if (drawing) drawQuestion();
        if (in) in->captureByInterface(true, true);
    } else if (!engine::FileDialogs::answeredThisFrame() && !engine::FileDialogs::isOpen()) {
        // The panels are drawn before the keys and pointer are handled, so that wantsPointer and
        // textFieldFocused already tell what the panels took.
        if (drawing) {
            drawPanels();
            keepCaptionClearOfToolbar();
        }
        if (in) {
            handleKeys();
            handlePointer();
            // What the panels took is not the play area's, nor the game's.
            if (ui_) in->captureByInterface(ui_->wantsPointer(), ui_->textFieldFocused());
        }
    } else if (in) {
        // Reached while a file dialog is open or in the frame it was answered: pointer and keys
        // are both withheld from the game.
        in->captureByInterface(true, true);
    }
    // Picks up path changes whose caller did not rebuild. RemakePath sets builtChain_, so a change
    // already built is not built twice.
    if (doc_.chainVersion() != builtChain_) RemakePath();
    // The song follows the document (opened, replaced, a new file chosen): the waveform
    // shows it while editing.
    if (doc_.version() != songCheckedAt_ && !playMode()) {
        // During a playtest the versions stay unequal, so a change is still noticed once editing
        // resumes.
        songCheckedAt_ = doc_.version();
        publishPresence();  // the song lies beside the level's file
        ReloadSong();
    }
    // Also runs after each rebuild, because RemakePath sets lastSelected_ to −2, which no
    // selection equals. The old floor turns white before updateSelectionLook, which may then tint
    // it again as part of a range.
    if (selected_ != lastSelected_) {
        if (scrFloor* old = floorAt(lastSelected_)) old->SetTileColor(engine::Color::white());
        lastSelected_ = selected_;
        pulseStart_ = engine::Time::unscaledTime;
    }
    updateSelectionLook();
    updateMetronome();
    // Tap tempo lives on the Song page: leaving it (or the editing) stops the song.
    if (tapping_ && (settingsTab_ != SettingsTab::Song || playMode())) stopTapTempo();
    // Without a host or window, or with a headless host, there is no focus to lose, so the run
    // counts as focused.
    const bool focused = !host || !host->window() || (SDL_GetWindowFlags(host->window()) & SDL_WINDOW_INPUT_FOCUS) ||
                         host->headless();
    notices_.Advance(dt, focused);
    autosaveIfDue();
    if (drawing) ui_->endFrame();
    publishPresence();
}

void scnEditor::handleKeys() {
    engine::Input* in = engine::Input::current();
    const bool typing = ui_ && ui_->textFieldFocused();
    const bool ctrl = KrInput::ControlIsPressed();
    auto combo = [](bool shift, SDL_Keycode key) { return KrInput::CheckForKeyCombo(true, shift, key); };

    if (playMode()) {
        // Escape ends the playtest; the play controller never sees that Escape.
        if (in->getKeyDown(SDLK_ESCAPE)) {
            StopPlaytest();
            in->captureByInterface(false, true);
        }
        // The Escape that ended the playtest must not reach the editing keys below, where it would
        // close a popup or drop the selection.
        return;
    }
    if (!typing && in->getKeyDown(SDLK_ESCAPE)) {
        // Each Escape takes away one thing: the popup, then the help, then the selection. Only
        // with none of these left does it toggle the file panel.
        if (popup_ != Popup::None) popup_ = Popup::None;
        else if (showHelp_) showHelp_ = false;
        else if (selected_ >= 0) DeselectFloors();
        else showFilePanel_ = !showFilePanel_;
    }
    if (in->getKeyDown(SDLK_F1)) showHelp_ = !showHelp_;
    // Plain keys need Ctrl to be up, or Ctrl+C would lay a floor as well as copy.
    if (!ctrl && !typing) {
        if (tapping_ && in->getKeyDown(SDLK_t)) {
            // While tap tempo listens, T is a tap, not a floor.
            takeTaps();
        } else {
            // Returns at once, so other keys pressed in the same frame do not edit the level after
            // the playtest was started.
            if (in->getKeyDown(SDLK_p)) return Play();
            // Needs no selection, unlike the keys below, so it is a way to get a first floor to
            // build from.
            if (in->getKeyDown(SDLK_r)) SelectFloor(0);
            if (selected_ >= 0) {
                const bool shift = in->getKey(SDLK_LSHIFT) || in->getKey(SDLK_RSHIFT);
                if (in->getKeyDown(SDLK_LEFT) && selected_ > 0) SelectFloor(selected_ - 1, shift);
                if (in->getKeyDown(SDLK_RIGHT) && selected_ + 1 < doc_.floorCount()) SelectFloor(selected_ + 1, shift);
                if (in->getKeyDown(SDLK_BACKSPACE)) DeleteSelected();
                if (in->getKeyDown(SDLK_DELETE)) DeleteAfterSelected();
                if (in->getKeyDown(SDLK_1)) AddEventAtSelected(LevelEventType::SetSpeed);
                if (in->getKeyDown(SDLK_2)) AddEventAtSelected(LevelEventType::Twirl);
                for (const DirectionButtonInfo& b : DirectionButtons())
                    if (in->getKeyDown(b.key)) CreateFloor(b.pathChar);
                if (in->getKeyDown(SDLK_x)) CreateFloor('D');  // X is S's other key
            }
        }
    }
    if (!ctrl) return;
    // A combination without Shift also fires with Shift held: the Shift ones first.
    if (combo(true, SDLK_s)) SaveLevelAs();
    else if (combo(false, SDLK_s)) SaveLevel();
    if (combo(false, SDLK_o)) OpenLevel();
    if (combo(false, SDLK_n)) NewLevel();
    if (combo(true, SDLK_z)) Redo();
    else if (combo(false, SDLK_z)) Undo();
    if (combo(false, SDLK_y)) Redo();
    if (selected_ >= 0) {
        if (combo(false, SDLK_DELETE)) applyFloorEdit(doc_.DeleteSubsequentFloors(selected_));
        if (combo(false, SDLK_BACKSPACE)) applyFloorEdit(doc_.DeletePrecedingFloors(selected_));
    }
    if (combo(false, SDLK_c)) Copy();
    if (combo(false, SDLK_x)) Cut();
    if (combo(false, SDLK_v)) Paste();
    if (combo(false, SDLK_LEFT)) SelectFloor(0);
    if (combo(false, SDLK_RIGHT)) SelectFloor(doc_.floorCount() - 1);
}

// Follows one press from button down to release. What the press began on decides the rest: if it
// was a panel, the gesture neither drags the camera nor selects, even when it ends over the play
// area.
void scnEditor::handlePointer() {
    const engine::Input* in = engine::Input::current();
    engine::Camera* cam = camera_ ? camera_->camobj : engine::Camera::main();
    if (!cam || playMode()) return;
    const bool overUi = ui_ && ui_->wantsPointer();
    const engine::Vec2 mouse = in->mousePosition();
    engine::GameObject& camObj = camera_ ? camera_->gameObject() : cam->gameObject();
    if (in->getMouseButtonDown(SDL_BUTTON_LEFT)) {
        pressedOnPlayArea_ = !overUi;
        pressPoint_ = mouse;
        cameraAtPress_ = camObj.position();
        dragging_ = false;
        if (!overUi) showFilePanel_ = false;
    }
    // The release frame counts too, so a quick flick that crosses the threshold just as the button
    // comes up is a drag, not a click.
    if (pressedOnPlayArea_ && (in->getMouseButton(SDL_BUTTON_LEFT) || in->getMouseButtonUp(SDL_BUTTON_LEFT))) {
        // A drag begins beyond a few pixels: a hand's jitter still selects.
        const engine::Vec2 moved = mouse - pressPoint_;
        // Once set, the flag stays until the release: bringing the pointer back to where it
        // started does not turn the drag into a click.
        if (moved.length() > dragThresholdPixels) dragging_ = true;
        if (dragging_) {
            engine::Host* host = engine::Host::current();
            const float height = host ? float(host->windowSize().y) : 720.f;
            // orthographicSize is half the view's height in world units. At size 5 in a window 720
            // points high, 10 units span 720 points, so a drag of 72 points moves the camera by 1
            // unit.
            const float unitsPerPoint = 2.f * cam->orthographicSize / std::max(1.f, height);
            // The camera goes against the pointer, so the level appears to follow it. Only x is
            // negated, because window y grows downwards and world y upwards. Starting from
            // cameraAtPress_ each time keeps rounding from adding up over the drag.
            camObj.setPosition(cameraAtPress_ + engine::Vec2{-moved.x, moved.y} * unitsPerPoint);
        }
    }
    if (in->getMouseButtonUp(SDL_BUTTON_LEFT)) {
        if (pressedOnPlayArea_ && !dragging_ && !overUi) {
            const engine::Vec2 world = cam->windowToWorld(mouse);
            engine::GameObject* hit = engine::physics2d::overlapPoint(scene(), world, "Floor");
            scrFloor* floor = hit ? hit->getComponent<scrFloor>() : nullptr;
            // The shape hit may belong to a child object of a floor, so the parent is asked as
            // well.
            if (!floor && hit && hit->parent()) floor = hit->parent()->getComponent<scrFloor>();
            const bool shift = in->getKey(SDLK_LSHIFT) || in->getKey(SDLK_RSHIFT);
            // Shift with nothing selected has no other end for a range and selects the one floor.
            if (floor) SelectFloor(floor->seqID, shift && selected_ >= 0);
            else DeselectFloors();
        }
        pressedOnPlayArea_ = dragging_ = false;
    }
    const float wheel = in->mouseWheel().y;
    // Turning the wheel up shrinks the view and so zooms in: at scrollSpeed 1, one notch takes a
    // size of 10 to 9. The clamp holds the size at its limits.
    if (!overUi && std::fabs(wheel) > 0.05f)
        cam->orthographicSize = std::clamp(cam->orthographicSize - wheel * scrollSpeed, minCameraSize, maxCameraSize);
}

// The order matters. Old colours are cleared while the floor numbers still fit the old chain, and
// the first changed floor is read before ChainBuilt reports the rebuild. The floors are laid next,
// then the events are applied to them, and the times and angles are worked out last.
void scnEditor::RemakePath(bool whole) {
    scrLevelMaker* maker = lm();
    // Floors kept from the old chain show no selection of it.
    if (scrFloor* f = floorAt(lastSelected_)) f->SetTileColor(engine::Color::white());
    for (int k = std::max(0, tintedFirst_); k <= tintedLast_; ++k)
        if (scrFloor* f = floorAt(k)) f->SetTileColor(engine::Color::white());
    // Recorded even when there is no level maker, so that update does not try again every frame.
    builtChain_ = doc_.chainVersion();
    const int from = whole ? 0 : doc_.pathChangedFrom();
    doc_.ChainBuilt();
    if (!maker) return;
    if (from != EditorDocument::kNoPathChange) {
        maker->leveldata = doc_.data().pathData;
        // A partial relay needs floors to continue from, so an empty chain is built whole whatever
        // `from` says.
        if (from == 0 || maker->listFloors.empty()) maker->MakeLevel();
        else maker->RemakeFrom(size_t(from));
        // Every floor laid gets its pick shape: clicks select floors, a playtest finds floor 0.
        const size_t first = maker->firstRelaid() ? maker->firstRelaid() - 1 : 0;
        // With firstRelaid at 8 the loop starts at floor 7. A floor that already has its collider
        // is passed over, so the overlap adds no second one.
        for (size_t k = first; k < maker->listFloors.size(); ++k) {
            engine::GameObject& o = maker->listFloors[k]->gameObject();
            if (o.getComponent<engine::CircleCollider2D>()) continue;
            auto& col = o.addComponent<engine::CircleCollider2D>();
            col.layer = "Floor";
            col.radius = 0.45f;
        }
    }
    // Runs even when no floor was laid again, since edits that change only events come through
    // here too.
    events_.Invalidate();
    events_.Apply(doc_.data(), *maker);
    maker->CalculateFloorEntryTimes(doc_.data().bpm, 1.f);
    maker->CalculateFloorAngleLengths();
    ++rebuilds_;
    // A shorter chain pulls the selection back to its last floor: with floor 9 selected and 6
    // floors left it becomes 5. An empty chain gives −1, no selection.
    if (selected_ >= int(maker->listFloors.size())) selected_ = int(maker->listFloors.size()) - 1;
    lastSelected_ = -2;  // the new floors show the selection again
    tintedFirst_ = tintedLast_ = -1;
}

// ================================================================== selection

scrFloor* scnEditor::floorAt(int k) const {
    // Callers may pass numbers that no longer fit, such as −1, −2 or a floor past the end after a
    // deletion; they get null and must check for it.
    scrLevelMaker* maker = lm();
    if (!maker || k < 0 || size_t(k) >= maker->listFloors.size()) return nullptr;
    return maker->listFloors[size_t(k)];
}

void scnEditor::SelectFloor(int floor, bool extend) {
    scrFloor* f = floorAt(floor);
    if (!f) return;
    // The first extension fixes the range's other end at the floor selected so far, and later ones
    // keep it. From floor 4, Shift to 7 gives 4 to 7, and Shift to 2 then gives 2 to 4.
    if (!extend) anchor_ = -1;
    else if (anchor_ < 0) anchor_ = selected_;
    selected_ = floor;
    // The camera follows a selection that went far from the middle.
    if (camera_) {
        engine::GameObject& cam = camera_->gameObject();
        if ((cam.position() - f->gameObject().position()).length() > 3.f) cam.setPosition(f->gameObject().position());
    }
}

void scnEditor::DeselectFloors() {
    selected_ = -1;
    anchor_ = -1;
}

int scnEditor::rangeFirst() const {
    if (selected_ < 0) return -1;
    return anchor_ >= 0 ? std::min(anchor_, selected_) : selected_;
}

int scnEditor::rangeLast() const {
    if (selected_ < 0) return -1;
    return anchor_ >= 0 ? std::max(anchor_, selected_) : selected_;
}

void scnEditor::Copy() {
    // Floor 0 is the start and is never copied.
    const int first = std::max(1, rangeFirst()), last = rangeLast();
    // With nothing selected `last` is −1, and with only floor 0 selected it is 0. Both are below
    // 1, so there is nothing to copy.
    if (last < first) return;
    clipboard_ = doc_.CopyFloors(first, last);
    if (!clipboard_.empty()) notices_.Show(KrString::Get("editor.notification.copied"));
}

void scnEditor::Cut() {
    const int first = std::max(1, rangeFirst()), last = rangeLast();
    if (last < first) return;
    // The copy comes first, while the floors are still in the document.
    clipboard_ = doc_.CopyFloors(first, last);
    applyFloorEdit(doc_.DeleteFloors(first, last));
}

void scnEditor::Paste() {
    if (selected_ < 0 || clipboard_.empty()) return;
    // Uses the range's last floor, not selected_, which is the first one when the range was
    // extended backwards.
    applyFloorEdit(doc_.PasteFloors(rangeLast(), clipboard_));
}

void scnEditor::updateSelectionLook() {
    // The floors of a range stand out; the selected one pulses.
    if ((anchor_ >= 0 ? rangeFirst() : -1) != tintedFirst_ || (anchor_ >= 0 ? rangeLast() : -1) != tintedLast_) {
        // With no tint both bounds are −1, so the loop runs from 0 to −1, that is not at all.
        for (int k = std::max(0, tintedFirst_); k <= tintedLast_; ++k)
            if (scrFloor* old = floorAt(k)) old->SetTileColor(engine::Color::white());
        tintedFirst_ = anchor_ >= 0 ? rangeFirst() : -1;
        tintedLast_ = anchor_ >= 0 ? rangeLast() : -1;
        for (int k = std::max(0, tintedFirst_); k <= tintedLast_; ++k)
            if (scrFloor* in = floorAt(k)) in->SetTileColor(engine::Color::lerp(engine::Color::white(), selectedColor1, 0.55f));
    }
    scrFloor* f = floorAt(selected_);
    if (!f) return;
    // A pulse there and back each second (in-out sine).
    const double t = std::fmod(engine::Time::unscaledTime - pulseStart_, 2.0);
    // k is 0 at t = 0, 0.5 at 0.5, 1 at 1 and 0.5 again at 1.5: one second up and one down.
    // Written every frame after the range's tint, it wins on the selected floor.
    const float k = float(0.5 - 0.5 * std::cos(M_PI * (t <= 1 ? t : 2 - t)));
    f->SetTileColor(engine::Color::lerp(selectedColor0, selectedColor1, k));
}

float scnEditor::backAngleOfSelected() const {
    const scrFloor* f = floorAt(selected_);
    return f ? EditorDocument::BackAngleOf(f->entryangle) : 180.f;
}

// ================================================================== edits

void scnEditor::applyFloorEdit(const FloorEdit& edit) {
    if (!edit.changed) return;
    // Must come before SelectFloor, which looks the floor up in the built chain and ignores a
    // number that is not laid yet.
    RemakePath();
    if (edit.select >= 0) SelectFloor(edit.select);
}

void scnEditor::CreateFloor(char pathChar) {
    if (selected_ < 0) return;
    applyFloorEdit(doc_.CreateFloor(selected_, pathChar, backAngleOfSelected()));
    // The pulse answers the key, not the result: it starts even when the edit changed nothing. X
    // pulses the S button, as both use 'D'.
    for (size_t i = 0; i < DirectionButtons().size(); ++i)
        if (DirectionButtons()[i].pathChar == pathChar) {
            pulsedButton_ = int(i);
            pulsedAt_ = engine::Time::unscaledTime;
        }
}

void scnEditor::DeleteSelected() {
    if (selected_ >= 0) applyFloorEdit(doc_.DeleteFloor(selected_));
}

void scnEditor::DeleteAfterSelected() {
    if (selected_ < 0) return;
    const int keep = selected_;
    FloorEdit e = doc_.DeleteFloor(selected_ + 1);
    // Replaces the selection the deletion proposes, so the selected floor stays and repeated
    // presses eat up the floors after it.
    e.select = keep;
    applyFloorEdit(e);
}

void scnEditor::AddEventAtSelected(LevelEventType kind) {
    if (selected_ >= 0 && doc_.AddEvent(selected_, kind)) RemakePath();
}

void scnEditor::Undo() {
    // The selection is not restored by the undo; RemakePath only pulls it back if the chain became
    // too short for it.
    if (doc_.Undo()) RemakePath();
}

void scnEditor::Redo() {
    if (doc_.Redo()) RemakePath();
}

}  // namespace Vorlo
