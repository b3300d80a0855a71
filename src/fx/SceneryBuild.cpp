// Building a level scene's scenery into a play scene.
#include "fx/Scenery.h"

#include "base/DataFolders.h"
#include "fx/BackgroundCameras.h"
#include "fx/DrawOrder.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/render/particles.h"
#include "platform/render/sprite.h"
#include "platform/render/text_mesh.h"
#include "platform/scene.h"
#include "text/LanguageText.h"

#include <fmt/format.h>

namespace scenery {
namespace {

// Adds the component that draws d to o and returns it, so that placeInLayer() can set its camera
// and order. Null means that there is nothing to place, as for Kind::None.
engine::Renderable* addDrawing(engine::GameObject& o, const SceneryDraw& d) {
    using K = SceneryDraw::Kind;
    switch (d.kind) {
        case K::None: return nullptr;
        case K::Shape: {
            auto& s = o.addComponent<engine::Sprite>();
            // Round shapes take the larger side as their diameter: a size of {4, 2} gives a radius
            // of 2. The rectangle uses both sides, and it is also the fallback for a shape name
            // that matches none of the others.
            const float r = std::max(d.size.x, d.size.y) / 2;
            if (d.shape == "circle") s.setShape(engine::CircleShape{r});
            else if (d.shape == "ring") s.setShape(engine::RingShape{r, d.thickness});
            else if (d.shape == "arc") s.setShape(engine::ArcShape{r, d.thickness, d.from, d.sweep});
            else if (d.shape == "glow") s.setShape(engine::GlowShape{r, 0, 2});
            else s.setShape(engine::RoundedRectShape{d.size, d.cornerRadius});
            s.color = d.colour;
            return &s;
        }
        case K::Image: {
            auto& s = o.addComponent<engine::Sprite>();
            engine::Texture t = engine::Texture::load((DataFolders::content() / "art" / d.image).string());
            s.setTexture(t, d.pixelsPerUnit);
            s.color = d.colour;
            return &s;
        }
        case K::Text: {
            auto& t = o.addComponent<engine::TextMesh>();
            t.text = d.textKey;  // shown as written when the table has no such key
            t.size = d.textSize;
            t.color = d.colour;
            // The language's font and text, kept through a change of language.
            LanguageText::on(o).setKey(d.textKey);
            return &t;
        }
        case K::Particles: {
            engine::ParticleSettings ps;
            ps.emissionRate = d.emissionRate;
            // Equal bounds give every particle the same size, taken from size.x alone; size.y
            // plays no part here. The colour then fades to full transparency over a particle's
            // life.
            ps.sizeMin = ps.sizeMax = d.size.x;
            ps.colorOverLife = {{0, d.colour}, {1, d.colour.withAlpha(0)}};
            auto& p = o.addComponent<engine::ParticleSystem>(ps);
            return &p;
        }
    }
    return nullptr;
}

// Where a layer draws: which camera (render layer) and from which draw order up.
void placeInLayer(engine::Renderable& r, const std::string& layer, int order) {
    // Each layer adds its own base to the entry's order, so orders compare within a layer. An
    // order of 5 becomes PlanetFront + 1005 in "Front" and stays 5 in "Default". Only the two
    // background layers change r.layer; the others keep the render layer the component came with.
    if (layer == "StaticBackground") {
        r.layer = BackgroundCameras::StaticLayer;
        r.setOrderInLayer(DrawOrder::Background + 50'000 + order);  // over the level's own sky
    } else if (layer == "Background") {
        r.layer = BackgroundCameras::FollowLayer;
        r.setOrderInLayer(DrawOrder::BackgroundFront + order);
    } else if (layer == "Front") {
        r.setOrderInLayer(DrawOrder::PlanetFront + 1000 + order);
    } else {
        r.setOrderInLayer(order);
    }
}

}  // namespace

const std::vector<std::string>& SceneryLayers() {
    static const std::vector<std::string> layers{"StaticBackground", "Background", "Default", "Front"};
    return layers;
}

engine::GameObject* SceneryContext::object(std::string_view name) const {
    // Scenery objects are searched before the scene, so an entry that shares a name with one of
    // the scene's own objects wins for references and parents.
    for (auto& [n, o] : named_)
        if (n == name) return o;
    return scene_.find(name);
}

int BuildScenery(engine::Scene& scene, const SceneryDescription& description,
                 const std::function<engine::GameObject*(int)>& floorObject, const BuildOptions& options) {
    SceneryContext context(scene);
    // Runs parallel to description.objects and is shared by all the passes below. A null slot
    // marks a floor entry without an object, which the later passes step over.
    std::vector<engine::GameObject*> built(description.objects.size(), nullptr);
    // Objects first (references may point forwards), then parents, then components.
    for (size_t i = 0; i < description.objects.size(); ++i) {
        const SceneryObject& o = description.objects[i];
        if (o.floor) {
            // An empty floorObject function is allowed and counts as having no floors, so each
            // floor entry then gets the warning.
            built[i] = floorObject ? floorObject(*o.floor) : nullptr;
            if (!built[i]) engine::log::warningf("The scenery's floor {} has no object; its components are left out", *o.floor);
            continue;
        }
        engine::GameObject& g = scene.createObject(o.name);
        g.localPosition = o.position;
        g.localRotation = o.rotation;
        g.localScale = o.scale;
        // Only the drawing is left out at low quality. The object itself is still made, so
        // children and references that name it keep working.
        const bool shown = !(options.lowQuality && o.draw.kind == SceneryDraw::Kind::Particles);
        if (engine::Renderable* r = shown ? addDrawing(g, o.draw) : nullptr) placeInLayer(*r, o.layer, o.order);
        if (o.layer == "StaticBackground" || o.layer == "Background") BackgroundCameras::Ensure(scene);
        context.add(o.name, &g);
        built[i] = &g;
    }
    for (size_t i = 0; i < description.objects.size(); ++i) {
        const SceneryObject& o = description.objects[i];
        if (!built[i]) continue;
        // A floor's object exists before the scenery and may be named by several entries, so a tag
        // can already be there.
        for (const std::string& t : o.tags)
            if (!built[i]->hasTag(t)) built[i]->addTag(t);
        // The description may not have passed the reader's checks, so an unknown parent leaves the
        // object without one, and a direct self-parent is refused. Longer loops are not looked for
        // here; checkParents() breaks those while reading.
        if (!o.parent.empty())
            if (engine::GameObject* p = context.object(o.parent); p && p != built[i]) built[i]->setParent(p, false);
    }
    int made = 0;
    for (size_t i = 0; i < description.objects.size(); ++i) {
        if (!built[i]) continue;
        for (const SceneryComponent& c : description.objects[i].components) {
            // Skipped components and makers that return null are not counted in the result.
            if (!c.kind || !c.kind->make || (options.lowQuality && c.kind->isDecoration)) continue;
            engine::Component* comp = c.kind->make(*built[i], ComponentFields(c.fields, &context));
            if (!comp) continue;
            comp->enabled = c.enabled;
            ++made;
        }
    }
    // Inactive objects are switched off last, so their components woke like the others.
    for (size_t i = 0; i < description.objects.size(); ++i)
        if (built[i] && !description.objects[i].floor && !description.objects[i].active) built[i]->setActive(false);
    return made;
}

int BuildSceneryFromJson(engine::Scene& scene, const nlohmann::ordered_json& objects, const SceneryLimits& limits,
                         const std::function<engine::GameObject*(int)>& floorObject, const BuildOptions& options) {
    std::vector<Vorlo::LevelProblem> problems;
    // The prefix makes the pointers match the scene file, for example "/objects/3/draw/size" for
    // the fourth entry.
    SceneryDescription d = ReadScenery(objects, "/objects", limits, problems);
    size_t errors = 0;
    for (auto& p : problems) errors += p.severity == Vorlo::LevelProblem::Severity::Error;
    if (errors > 0)
        engine::log::warningf("The scene's scenery has {} problem{} ({} at {}); those entries are left out and the level plays on",
                              errors, errors == 1 ? "" : "s", problems.front().message, problems.front().pointer);
    return BuildScenery(scene, d, floorObject, options);
}

}  // namespace scenery
