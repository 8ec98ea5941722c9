// The character types: the party's, the story level's creatures' (a baddie that comes back in a crate) and
// a bladed type whose three attack presses play its combo;
// each a jointed model of its own colour, a clip for every named animation slot, and its settings
// text.
#include <algorithm>

#include "actors/animslot.h"
#include "sampleworld/content.h"
#include "sampleworld/layout.h"
#include "sampleworld/shapes.h"
#include "support/anim_files.h"

namespace {

constexpr int JOINTS = 4;
// How far the walking and running clips lift the joints at the top of their bob.
constexpr float WALK_BOB = 0.05f;

}  // namespace

std::string SampleModel(uint32_t colour, const SampleModelShape& shape, const std::vector<ZeVec3>& locators) {
    FixtureModel model = FixtureSampleModel();
    if (!locators.empty()) {
        model.locatorJoints.assign(locators.size(), 255);
        for (const ZeVec3& at : locators) model.locatorPlaces.push_back({at.x, at.y, at.z});
    }
    model.joints = JOINTS;
    model.rigidGeometry = ShapeGeometry(ShapeBox(shape.lower[0], shape.lower[1], 0xFFFFFFFF), 0);
    model.skinnedGeometry = ShapeGeometry(ShapeBox(shape.upper[0], shape.upper[1], 0xFFFFFFFF), 1);
    // The box the view test culls the character by holds the body and no more (up to the top of its walking
    // bob): a character out of the picture counts as off the screen, as the two-player leash needs.
    const auto axis = [](const ZeVec3& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; };
    for (int a = 0; a < 3; ++a) {
        model.boxMin[a] = std::min(axis(shape.lower[0], a), axis(shape.upper[0], a));
        model.boxMax[a] = std::max(axis(shape.lower[1], a), axis(shape.upper[1], a));
    }
    model.boxMax[1] += WALK_BOB;
    for (FixtureMaterial& material : model.materials) {
        material.diffuse[0] = float((colour >> 16) & 0xFF) / 255.0f;
        material.diffuse[1] = float((colour >> 8) & 0xFF) / 255.0f;
        material.diffuse[2] = float(colour & 0xFF) / 255.0f;
    }
    model.textureColours.clear();
    model.texAnims.clear();
    return WriteGhg(model).bytes;
}

std::string SampleBodyModel(uint32_t colour, const std::vector<ZeVec3>& locators) {
    return SampleModel(colour, SAMPLE_BODY, locators);
}

namespace {

// A clip whose joints bob by lift over its length (frames); the walking and running clips bob, the
// others stand still.
std::string Clip(const char* name, float lift, float length) {
    AniClip clip;
    clip.name = name;
    clip.length = length;
    AniNode node;
    for (int j = 0; j < JOINTS; ++j)
        node.sets.push_back({9, 1, {0.0f, lift, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f}});
    clip.nodes.push_back(node);
    return AniFile(clip);
}

// The speeds and the jump are those the story level's layout and the scripted walks are measured for;
// a type may quicken its acceleration and raise its jump.
std::string Settings(float acceleration = 1.0f, float jumpSpeed = 2.0f) {
    return "mass=1\n"
           "radius=0.5\n"
           "miny=0\n"
           "maxy=1.8\n"
           "stop_speed=0.1\n"
           "tiptoe_speed=1.0\n"
           "walk_speed=2.0\n"
           "run_speed=3.0\n"
           "acceleration=" +
           std::to_string(acceleration) + "\njump_speed=" + std::to_string(jumpSpeed) + "\nhit_points=8\n";
}

// A craft's: as low as its shape.
std::string CraftSettings(float radius, const SampleModelShape& shape, float runSpeed) {
    const float top = shape.lower[1].y > shape.upper[1].y ? shape.lower[1].y : shape.upper[1].y;
    return "mass=1\nradius=" + std::to_string(radius) + "\nminy=0\nmaxy=" + std::to_string(top) +
           "\nstop_speed=0.1\nwalk_speed=" + std::to_string(runSpeed / 2.0f) + "\nrun_speed=" +
           std::to_string(runSpeed) + "\nacceleration=2\nhit_points=8\n";
}

// What the baddie sees and hears: its view range, hearing distance and view heights.
std::string Perception() {
    const Story& s = STORY;
    return "viewrange=" + std::to_string(s.baddieView[0]) + "\nheardistance=" + std::to_string(s.baddieView[1]) +
           "\nmax_viewheight=" + std::to_string(s.baddieView[2]) +
           "\nmin_viewheight=" + std::to_string(s.baddieView[3]) + "\n";
}

// The combo's clips of a bladed type: 30 frames at 30 a second, their hit at frame 10, none looping.
std::string ComboRows() {
    std::string rows;
    for (const char* clip : {"combo2_1b", "combo2_2a", "combo2_2b", "combo2_3a", "combo2_3b", "combo2_3c", "combo2_3d",
                             "combo1_1b", "combo1_2a", "combo1_2b", "combo1_3a", "combo1_3b", "combo1_3c", "combo1_3d"})
        rows += std::string("anim_start=\"") + clip + "\" fpsec=30 cycle=off frame_hit=10 anim_end\n";
    return rows;
}

// Every type casts a blob shadow round its feet: its model's last locator stands at the middle of its
// feet, a little above its bottom (the shadow's ground is probed down from there), and is the type's one
// shadow locator; the shadow reaches a little beyond the body on every side.
constexpr float SHADOW_LOCATOR_LIFT = 0.05f;
constexpr float SHADOW_SIZE = 0.75f;

void CharacterType(std::vector<SampleWorldFile>* files, int number, uint32_t colour, const std::string& settings,
                   std::vector<ZeVec3> locators = {}, const SampleModelShape& shape = SAMPLE_BODY) {
    const std::string name = SampleTypeName(number);
    const std::string folder = "chars/" + name + "/";
    const std::string shadow = "shadow_locators=" + std::to_string(locators.size()) +
                               "\nblobshadow_size=" + std::to_string(SHADOW_SIZE) + "\n";
    locators.push_back({0.0f, shape.lower[0].y + SHADOW_LOCATOR_LIFT, 0.0f});
    SampleAdd(files, folder + name + ".ghg", SampleModel(colour, shape, locators));
    SampleAdd(files, folder + name + ".txt", settings + shadow);
    for (int slot = 0; slot < ANIMSLOT_COUNT; ++slot) {
        const char* clip = AnimSlotNames[slot];
        if (!clip) continue;
        const bool moving = slot == ANIMSLOT_WALK || slot == ANIMSLOT_RUN;
        SampleAdd(files, folder + clip + ".ani", Clip(clip, moving ? WALK_BOB : 0.0f, 30.0f));
    }
}

}  // namespace

void SampleCharacters(std::vector<SampleWorldFile>* files) {
    const Story& s = STORY;
    CharacterType(files, 0, s.characterColour, Settings());
    // The creatures jump high, quick on their feet (the patrol takes its ring's jump up the step), and cry
    // out as they die.
    CharacterType(files, s.creatureType, s.creatureColour,
                  "baddie\nhigh_jump\nsfx_die=\"" + std::string(s.creatureDieSound) + "\"\n" +
                      Settings(s.creatureAcceleration, s.creatureJumpSpeed) + Perception());
    CharacterType(files, s.bladedType, s.bladedColour, Settings() + ComboRows());
    // The bar's customers, shopkeeper and waitress.
    const Hub& h = HUB;
    for (int type : h.customerTypes) CharacterType(files, type, 0xFF808000u + uint32_t(type) * 0x1000u, Settings());
    CharacterType(files, h.shopkeeperType, 0xFF604020, Settings());
    CharacterType(files, h.waitressType, 0xFFA04080, Settings());
    // The dogfight's fighter craft, one for each player: its attack fires from the guns at its wing tips
    // (locators 0 and 1) in turn.
    const DogfightLayout& d = DOGFIGHT;
    const std::string fighter = "weapon_shoot_locator_1=0\nweapon_shoot_locator_2=1\n" +
                                CraftSettings(d.craftRadius, d.craftShape, d.craftRunSpeed);
    CharacterType(files, d.craftType, d.craftColour, fighter, {d.guns[0], d.guns[1]}, d.craftShape);
    CharacterType(files, d.secondCraftType, d.secondCraftColour, fighter, {d.guns[0], d.guns[1]}, d.craftShape);
    // The races' craft, the two players' and the rival's: a low hull with a cockpit, which the chase camera
    // looks over down the course.
    const RaceCourse& c = COURSE;
    const std::string race = CraftSettings(c.craftRadius, c.craftShape, c.craftRunSpeed);
    CharacterType(files, c.craftType, c.craftColour, race, {}, c.craftShape);
    CharacterType(files, c.secondCraftType, c.secondCraftColour, race, {}, c.craftShape);
    CharacterType(files, c.rivalType, c.rivalColour, race, {}, c.craftShape);
}
