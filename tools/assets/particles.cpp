/*
 * Turns two hand-set particle effects into property-list text. descriptions fills one Emitter for
 * each effect, passes it to plist, and returns the text paired with its file name. plist writes
 * the fields in a fixed order: one integer, then the reals, then the strings. Nothing is written
 * to disk here.
 */
#include "particles.h"

#include <sstream>

namespace particles {

namespace {

// Filled by position, so a field added, removed or moved here shifts the values after it in both
// initialisers of descriptions, and plist needs a matching line. The strings are held as plain
// pointers; the literals passed in live for the whole program.
struct Emitter {
    int maxParticles;
    double duration, emissionRate, lifespan, lifespanVariance, angle, angleVariance;
    double speed, speedVariance, gravityX, gravityY, sourceVarianceX, sourceVarianceY;
    double startSize, startSizeVariance, endSize, endSizeVariance;
    double startSpin, startSpinVariance, endSpin, endSpinVariance;
    const char *startColor, *startColorVariance, *endColor, *endColorVariance, *blend, *texture;
};

std::string plist(const Emitter& e) {
    std::ostringstream out;
    // Numbers go out in the default stream format of up to six significant digits: 0.15 stays 0.15
    // and -420 stays -420.
    auto real = [&](const char* key, double v) {
        out << "    <key>" << key << "</key>\n    <real>" << v << "</real>\n";
    };
    // The value goes in unescaped, so it must not contain an ampersand or an opening angle
    // bracket, which XML reserves.
    auto text = [&](const char* key, const char* v) {
        out << "    <key>" << key << "</key>\n    <string>" << v << "</string>\n";
    };
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        << "<plist version=\"1.0\">\n<dict>\n"
        << "    <key>maxParticles</key>\n    <integer>" << e.maxParticles << "</integer>\n";
    real("duration", e.duration);
    real("emissionRate", e.emissionRate);
    real("lifespan", e.lifespan);
    real("lifespanVariance", e.lifespanVariance);
    real("angle", e.angle);
    real("angleVariance", e.angleVariance);
    real("speed", e.speed);
    real("speedVariance", e.speedVariance);
    real("gravityX", e.gravityX);
    real("gravityY", e.gravityY);
    real("sourceVarianceX", e.sourceVarianceX);
    real("sourceVarianceY", e.sourceVarianceY);
    real("startSize", e.startSize);
    real("startSizeVariance", e.startSizeVariance);
    real("endSize", e.endSize);
    real("endSizeVariance", e.endSizeVariance);
    real("startSpin", e.startSpin);
    real("startSpinVariance", e.startSpinVariance);
    real("endSpin", e.endSpin);
    real("endSpinVariance", e.endSpinVariance);
    text("startColor", e.startColor);
    text("startColorVariance", e.startColorVariance);
    text("endColor", e.endColor);
    text("endColorVariance", e.endColorVariance);
    text("blend", e.blend);
    text("texture", e.texture);
    out << "</dict>\n</plist>\n";
    return out.str();
}

}  // namespace

std::vector<std::pair<std::string, std::string>> descriptions() {
    // A bubble pops into a quick ring of pieces that fall and fade; the game
    // swaps the texture for the bubble's own burst picture.
    Emitter burst{18,   0.1,  180,  0.5,  0.15, 90,   180,  170,  60,   0,    -420, 6,    6,
                  26,   8,    6,    3,    0,    0,    0,    0,    "255 255 255 255", "0 0 0 0",
                  "255 255 255 0", "0 0 0 0", "normal", "spark.png"};
    // Stars spray up and out when a star lands on the result panel or a candy
    // reaches its counter.
    Emitter stars{40,   0.2,  200,  0.8,  0.25, 90,   180,  240,  90,   0,    -260, 10,   10,
                  34,   12,   8,    4,    0,    180,  360,  180,  "255 230 90 255", "0 25 60 0",
                  "255 255 210 0", "0 0 0 0", "additive", "star.png"};
    // In both effects the rate times the duration equals maxParticles: 180 a second for 0.1 s is
    // 18, and 200 a second for 0.2 s is 40. Change the three together to keep them in step.
    return {{"particle/bubble_exp.plist", plist(burst)}, {"particle/winStar.plist", plist(stars)}};
}

}  // namespace particles
