/*
 * Converts a state between its three forms, the framed block, the XML text and the XML tree, and
 * moves settings into and out of a processor. makeSaved runs a real processor through apply,
 * capture and getStateInformation, and the helpers below derive their variants from its block:
 * through the tree where the result has to be well-formed, through the text where it need not be,
 * and through single bytes for the frame. damagedCases pairs each block with an Expectation of
 * what a restore leaves behind. Parameters are held by index in the order of ids(). The helpers
 * search for parts of that saved block without checking that they are there.
 */
#pragma once

// Saved-state blocks, whole and damaged: the state tests restore them one by one, and the
// fuzzer starts from them.
#include "GyrelleProcessor.h"
#include "ParamIds.h"
#include "XmlInputGuard.h"

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace StateBlocks
{
using Table = std::array<float, drawTableSize>;

// Must equal the number the framework's reader looks for, or hand-built blocks would be turned
// away before their text is read.
constexpr juce::uint32 magic = 0x21324356;

// magic, length, the text and the terminating 0, as the framework lays out an XML state.
inline juce::MemoryBlock fromText (const std::string& text)
{
    juce::MemoryBlock block;
    // The false makes the stream start at the beginning of the block instead of appending.
    juce::MemoryOutputStream out (block, false);
    out.writeInt ((int) magic);
    // The field holds the text's length without the closing 0, written lowest byte first like the
    // magic number.
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    // The stream reserves more room than it has written; flush trims the block to the real size
    // before it is returned.
    out.flush();
    return block;
}

// Takes everything between the 8 header bytes and the last byte and ignores the length field. A
// block of exactly 9 bytes gives an empty string; a shorter one is caught first, because its size
// minus 9 would wrap around.
inline std::string textOf (const juce::MemoryBlock& block)
{
    if (block.getSize() < 9)
        return {};
    return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}

// The framework writes the frame as well, so the length field always fits the text.
inline juce::MemoryBlock fromXml (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

// Returns null when the frame or the XML cannot be read, so callers that dereference the result
// need a block known to parse.
inline std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// Overwrites bytes 4 to 7 and nothing else, so the field can disagree with the text. Shifting puts
// the lowest byte first on any machine: 0x0102 becomes 02 01 00 00. The block needs at least 8
// bytes.
inline void setLengthField (juce::MemoryBlock& block, juce::uint32 length)
{
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    for (int b = 0; b < 4; ++b)
        bytes[4 + b] = (juce::uint8) (length >> (8 * b));
}

inline juce::uint32 lengthField (const juce::MemoryBlock& block)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + 4);
}

// The framework's base-64 text of 128 points given as raw bit patterns (NaN and infinity included).
inline juce::String drawTextOfBits (const std::array<juce::uint32, drawTableSize>& bits)
{
    // 128 points of 4 bytes make the 512 bytes that a complete drawing declares in front of its
    // full stop.
    juce::MemoryBlock points (drawTableSize * 4, true);
    auto* bytes = static_cast<juce::uint8*> (points.getData());
    // Point i starts at byte 4 * i, lowest byte first: 1.0f, which is 0x3f800000, is stored as 00
    // 00 80 3f.
    for (int i = 0; i < drawTableSize; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = (juce::uint8) (bits[(size_t) i] >> (8 * b));
    return points.toBase64Encoding();
}

// memcpy is the defined way to look at a float's bits. It tells -0.0 (0x80000000) from 0.0 and one
// NaN from another.
inline juce::uint32 bitsOf (float f)
{
    juce::uint32 u;
    std::memcpy (&u, &f, 4);
    return u;
}

// The sixteen parameters in layout order.
inline const std::vector<const juce::String*>& ids()
{
    // The order is part of the contract: the lists in beforeSettings and savedSettings follow it,
    // and cases use fixed positions such as 0 for angle, 11 for depth and 15 for monoSafe. A
    // parameter inserted in the middle shifts all of these. The addresses also serve to identify
    // parameters in paramOverrides.
    static const std::vector<const juce::String*> all {
        &ParamIds::angle, &ParamIds::shape, &ParamIds::sync, &ParamIds::division, &ParamIds::rate,
        &ParamIds::range, &ParamIds::ccw, &ParamIds::phase, &ParamIds::smooth, &ParamIds::drawStep,
        &ParamIds::width, &ParamIds::depth, &ParamIds::rearTone, &ParamIds::mix, &ParamIds::output,
        &ParamIds::monoSafe,
    };
    return all;
}

// A plain copy of everything that is compared after a restore, detached from the processor it came
// from.
struct Settings
{
    std::array<float, 16> params;   // own units, layout order
    Table draw;
    // -2 marks the defaults, -1 edited settings, and 0 to 19 a factory preset.
    int preset;
};

// Brings a processor to the given settings through its public members. Parameters may land on the
// nearest step of their grid, so read them back with capture before comparing.
inline void apply (GyrelleProcessor& p, const Settings& s)
{
    for (size_t i = 0; i < ids().size(); ++i)
        p.setParameterWithGesture (*ids()[i], s.params[i]);
    for (int i = 0; i < drawTableSize; ++i)
        p.drawTable[(size_t) i].store (s.draw[(size_t) i]);
    // This has to come last, because a parameter change made with a gesture sets the preset to -1.
    p.currentPreset.store (s.preset);
}

// Reads the values as the processor holds them now. It works through the same ids() order as
// apply, so the two results can be compared index by index.
inline Settings capture (GyrelleProcessor& p)
{
    Settings s {};
    for (size_t i = 0; i < ids().size(); ++i)
        s.params[i] = p.getParameterValue (*ids()[i]);
    for (int i = 0; i < drawTableSize; ++i)
        s.draw[(size_t) i] = p.drawTable[(size_t) i].load();
    s.preset = p.currentPreset.load();
    return s;
}

// What the user had before opening the damaged project: every value differs from the saved
// one except Mono Safe, off in both.
inline Settings beforeSettings()
{
    // The empty braces stand for the drawing, which the loop fills; the last number is the preset.
    Settings s { { 45.0f, 2, 0, 7, 3.3f, 200, 1, 10, 100, 1, 90, 70, 9.5f, 80, -3.0f, 0 }, {}, 4 };
    // A falling line from 0.5 to about 0.119. It never reaches 0, so a kept point cannot be
    // mistaken for one that was zeroed.
    for (int i = 0; i < drawTableSize; ++i)
        s.draw[(size_t) i] = 0.5f - 0.003f * (float) i;
    return s;
}

inline Settings savedSettings()
{
    // Mono Safe is off here although a new processor has it on, so a restore that skipped it would
    // be noticed.
    Settings s { { 300.0f, 6, 1, 12, 0.75f, 90, 0, 60, 20, 0, 30, 20, 3.0f, 55, 6.0f, 0 }, {}, 12 };
    // A sine of height 0.9, starting near 0.266. It stays inside -1 to +1, so limiting the points
    // on restore does not alter it.
    for (int i = 0; i < drawTableSize; ++i)
        s.draw[(size_t) i] = (float) (0.9 * std::sin (0.1 * i + 0.3));
    return s;
}

// The saved block, and the settings as the parameters actually hold them (on their grids).
struct Saved
{
    juce::MemoryBlock block;
    Settings settings;
};

// The settings are captured from the source before its state is written, so both members describe
// the same moment.
inline Saved makeSaved()
{
    GyrelleProcessor source;
    apply (source, savedSettings());
    Saved saved { {}, capture (source) };
    source.getStateInformation (saved.block);
    return saved;
}

// Names the side a part of the expected state is taken from: the processor before the restore, or
// the saved block.
enum class From { before, saved };
// This marker and the next lie far outside -2 to 19, so neither can be confused with a real preset
// number.
constexpr int presetBefore = 1000;
constexpr int presetSaved = 1001;

// The defaults describe a complete restore, so a case states only where it differs. The parts are
// independent of each other: parameters may come from the block while the drawing stays as it was.
struct Expectation
{
    From params = From::saved;
    From draw = From::saved;
    int preset = presetSaved;
    // Applied after params has picked a side, and so able to replace single values of either.
    std::vector<std::pair<const juce::String*, float>> paramOverrides {};
    std::function<void (Table&)> drawEdit {};
};

// The two members left out keep their empty defaults, so nothing is changed on top of the old
// state.
inline Expectation unchanged() { return { From::before, From::before, presetBefore }; }
inline Expectation restored() { return {}; }
inline Expectation restoredWithPreset (int preset) { Expectation e; e.preset = preset; return e; }
inline Expectation restoredKeepingDrawing() { Expectation e; e.draw = From::before; return e; }

// One block and its expected outcome. The block is made on demand from the saved one, so the list
// itself holds no large blocks.
struct Case
{
    const char* noticed;
    std::function<juce::MemoryBlock (const juce::MemoryBlock& saved)> make;
    Expectation expected;
    // Runs after the processor has been given beforeSettings. It is empty for a case that needs no
    // preparation, and calling an empty std::function throws, so test it first.
    std::function<void (GyrelleProcessor&)> prepareBefore {};
};

// Goes through the tree and back, so the result is well-formed, has a fitting length field, and
// gets its special characters escaped. Damage to the XML itself has to be done on the text
// instead.
inline juce::MemoryBlock editXml (const juce::MemoryBlock& saved, const std::function<void (juce::XmlElement&)>& edit)
{
    auto xml = xmlOf (saved);
    edit (*xml);
    return fromXml (*xml);
}

// Takes text rather than a number, so that a case can also store something that is no number.
inline juce::MemoryBlock withPreset (const juce::MemoryBlock& saved, const char* text)
{
    return editXml (saved, [text] (juce::XmlElement& x) { x.setAttribute ("preset", text); });
}

inline juce::MemoryBlock withDraw (const juce::MemoryBlock& saved, const juce::String& text)
{
    return editXml (saved, [text] (juce::XmlElement& x) { x.setAttribute ("draw", text); });
}

// The root keeps ownership of the child. The result is null for an id that is not there, and
// callers here use it unchecked, so pass only ids the saved block contains.
inline juce::XmlElement* paramChild (juce::XmlElement& root, const juce::String& id)
{
    return root.getChildByAttribute ("id", id);
}

// The saved state with a chain of plain elements under the root, reaching `depth` levels in all.
inline juce::MemoryBlock nestedTo (const juce::MemoryBlock& saved, int depth)
{
    return editXml (saved, [depth] (juce::XmlElement& x)
    {
        auto* parent = &x;
        // The root is level 1, so the chain starts at 2: a depth of 32 adds 31 elements and a
        // depth of 33 adds 32.
        for (int level = 2; level <= depth; ++level)
            parent = parent->createNewChildElement ("NOTE");
    });
}

// Text of the saved block with `insert` placed right after the root's start tag.
inline std::string insertedInRoot (const juce::MemoryBlock& saved, const std::string& insert)
{
    auto text = textOf (saved);
    const auto rootStart = text.find ("<GYRELLE");
    // The search starts at the root tag because the XML header in front of it has a '>' of its
    // own. It relies on the root's attribute values holding no plain '>' and on the root having
    // children, so that its tag is not self-closing.
    const auto tagEnd = text.find ('>', rootStart);
    return text.substr (0, tagEnd + 1) + insert + text.substr (tagEnd + 1);
}

// Text of the saved block with `insert` placed right before the root's end tag, after the
// saved parameters: where a parameter appears twice, the framework takes the last.
inline std::string appendedInRoot (const juce::MemoryBlock& saved, const std::string& insert)
{
    auto text = textOf (saved);
    // Searching from the end finds the root's own end tag, whatever comes before it.
    const auto endTag = text.rfind ("</GYRELLE>");
    return text.substr (0, endTag) + insert + text.substr (endTag);
}

// The saved state with `count` more attributes on the root, each with a name of its own.
inline juce::MemoryBlock withRootAttributes (const juce::MemoryBlock& saved, int count)
{
    auto text = textOf (saved);
    std::string extra;
    // The numbers keep the names distinct, so the count is not reduced by names that repeat.
    for (int i = 0; i < count; ++i)
        extra += " x" + std::to_string (i) + "=\"\"";
    // "<GYRELLE" has 8 characters, so this is the place right behind the tag name. With a count of
    // 2 the tag begins <GYRELLE x0="" x1="" and the saved attributes follow; those add 3 to the
    // root's total.
    const auto afterTag = text.find ("<GYRELLE") + 8;
    return fromText (text.substr (0, afterTag) + extra + text.substr (afterTag));
}

// Elements under the root, each carrying `count` attributes of the same names.
inline std::string elementsWithAttributes (int elements, int count)
{
    // The names repeat from element to element but not within one. This separates a bound on each
    // element from a bound on the sum: twenty elements at the full count still have to load.
    std::string one = "<NOTE";
    for (int i = 0; i < count; ++i)
        one += " n" + std::to_string (i) + "=\"1\"";
    one += "/>";
    std::string all;
    for (int e = 0; e < elements; ++e)
        all += one;
    return all;
}

// The largest text the reader takes from a block.
constexpr size_t largestText = 64 * 1024;

// The saved state with a child whose long attribute makes the whole text `size` bytes.
inline juce::MemoryBlock paddedTo (const juce::MemoryBlock& saved, size_t size)
{
    const std::string open = "<NOTE text=\"", close = "\"/>";
    // The saved text, the 12 characters of open and the 3 of close are taken off the target. The
    // sizes are unsigned, so a target smaller than their sum would wrap around to a huge padding.
    const auto padding = size - textOf (saved).size() - open.size() - close.size();
    // A '.' needs no escaping and is one byte in UTF-8, so the text comes out at exactly the
    // requested size.
    return fromText (insertedInRoot (saved, open + std::string (padding, '.') + close));
}

// Uses no saved block: the text has a root and `depth` elements inside one another, which makes
// depth + 1 levels. Building it as a string keeps this simple even at 100000 levels, where a tree
// would be costly.
inline std::string deeplyNested (int depth)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <GYRELLE>";
    // Each level needs 7 characters, 3 for <a> and 4 for </a>; the 16 leave room for the root's
    // end tag.
    text.reserve (text.size() + (size_t) depth * 7 + 16);
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text + "</GYRELLE>";
}

// The complete list, grouped by what is disturbed: the frame and the text as a whole, then the
// preset, the drawing and single parameters, and last the XML constructs and size bounds. Each
// block differs from the saved one in one respect, so a failure points at its cause.
inline std::vector<Case> damagedCases()
{
    using B = juce::MemoryBlock;
    const auto sixteenChars = [] (const B& saved)
    {
        const auto full = xmlOf (saved)->getStringAttribute ("draw");
        return full.substring (0, 4 + 16);   // "512." and 96 bits: points 0 to 2
    };

    // Expectations that the short helpers cannot describe come from a lambda called on the spot,
    // as the () behind it shows. Bounds are tried in pairs, one value on each side: presets 19 and
    // 20, depths 32 and 33, and extra root attributes at 3 and 2 below the maximum, which with the
    // 3 saved ones gives exactly the maximum and one more.
    std::vector<Case> cases = {
        { "nothing at all is ignored", [] (const B&) { return B(); }, unchanged() },
        { "a block of 8 bytes is ignored", [] (const B& s) { return B (s.getData(), 8); }, unchanged() },
        { "a wrong magic number is ignored",
          [] (const B& s) { B b (s); static_cast<char*> (b.getData())[0] ^= 1; return b; }, unchanged() },
        { "a length field of 0 is ignored", [] (const B& s) { B b (s); setLengthField (b, 0); return b; }, unchanged() },
        { "a length field with its top bit set is ignored",
          [] (const B& s) { B b (s); setLengthField (b, lengthField (s) | 0x80000000u); return b; }, unchanged() },
        { "a length past the end of the block reads what is there",
          [] (const B& s) { B b (s); setLengthField (b, lengthField (s) + 1000); return b; }, restored() },
        { "a text cut in the middle is ignored",
          [] (const B& s) { return B (s.getData(), 8 + lengthField (s) / 2); }, unchanged() },
        { "a length field that ends half-way through the text is ignored",
          [] (const B& s) { B b (s); setLengthField (b, lengthField (s) / 2); return b; }, unchanged() },
        { "bytes past the length field's end are not read",
          [] (const B& s) { auto b = fromText (textOf (s) + "\xff<"); setLengthField (b, lengthField (s)); return b; },
          restored() },
        { "broken XML is ignored",
          [] (const B& s) { auto t = textOf (s); t.replace (t.find ("<PARAM"), 6, "<PARAM <"); return fromText (t); },
          unchanged() },
        { "a header without an element is ignored",
          [] (const B&) { return fromText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> "); }, unchanged() },
        { "another plug-in's root tag is ignored",
          [] (const B& s) { return editXml (s, [] (juce::XmlElement& x) { x.setTagName ("OTHERPLUGIN"); }); },
          unchanged() },
        { "the root tag in lower case is accepted",
          [] (const B& s) { return editXml (s, [] (juce::XmlElement& x) { x.setTagName ("gyrelle"); }); },
          restored() },

        { "no preset reads as edited",
          [] (const B& s) { return editXml (s, [] (juce::XmlElement& x) { x.removeAttribute ("preset"); }); },
          restoredWithPreset (-1) },
        { "preset -2 stays the defaults", [] (const B& s) { return withPreset (s, "-2"); }, restoredWithPreset (-2) },
        { "preset 19 stays the last factory preset", [] (const B& s) { return withPreset (s, "19"); }, restoredWithPreset (19) },
        { "preset 20 reads as edited", [] (const B& s) { return withPreset (s, "20"); }, restoredWithPreset (-1) },
        { "preset -3 reads as edited", [] (const B& s) { return withPreset (s, "-3"); }, restoredWithPreset (-1) },
        { "preset text without digits reads as the first preset",
          [] (const B& s) { return withPreset (s, "garbage"); }, restoredWithPreset (0) },
        { "preset text is read up to its first non-digit", [] (const B& s) { return withPreset (s, " 7th"); },
          restoredWithPreset (7) },
        { "the lowest 32-bit preset reads as edited", [] (const B& s) { return withPreset (s, "-2147483648"); },
          restoredWithPreset (-1) },

        { "no draw keeps the drawing",
          [] (const B& s) { return editXml (s, [] (juce::XmlElement& x) { x.removeAttribute ("draw"); }); },
          restoredKeepingDrawing() },
        { "a draw of 256 bytes keeps the drawing",
          [] (const B& s) { juce::MemoryBlock half (256, true); return withDraw (s, half.toBase64Encoding()); },
          restoredKeepingDrawing() },
        { "a draw without a full stop keeps the drawing", [] (const B& s) { return withDraw (s, "garbage"); },
          restoredKeepingDrawing() },
        { "a draw declaring -1 bytes keeps the drawing", [] (const B& s) { return withDraw (s, "-1."); },
          restoredKeepingDrawing() },
        { "a draw declaring 2000000000 bytes keeps the drawing",
          [] (const B& s) { return withDraw (s, "2000000000.AAAA"); }, restoredKeepingDrawing() },
        { "a short draw text zeroes the points it does not reach",
          [sixteenChars] (const B& s) { return withDraw (s, sixteenChars (s)); },
          [] { Expectation e; e.drawEdit = [] (Table& t) { for (size_t i = 3; i < t.size(); ++i) t[i] = 0.0f; }; return e; }() },
        { "points outside -1..+1 and non-finite points are made safe",
          [] (const B& s)
          {
              // Points not set below keep the pattern 0, which is 0.0f.
              std::array<juce::uint32, drawTableSize> bits {};
              const float values[] = { 1.5f, -7.0f, std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(), 0.25f, -1.0f, 1.0f };
              for (size_t i = 0; i < std::size (values); ++i)
                  bits[i] = bitsOf (values[i]);
              bits[7] = 0x7fc00000u;   // quiet NaN
              bits[8] = 0xffffffffu;   // NaN with every bit set
              return withDraw (s, drawTextOfBits (bits));
          },
          [] {
              Expectation e;
              e.drawEdit = [] (Table& t)
              {
                  // Finite values stop at the nearer end, so 1.5 becomes 1 and -7 becomes -1.
                  // Infinities are not limited that way: points 2 and 3 become 0, as do the NaNs
                  // at 7 and 8. The values already in range stay as they are.
                  t.fill (0.0f);
                  t[0] = 1.0f; t[1] = -1.0f; t[4] = 0.25f; t[5] = -1.0f; t[6] = 1.0f;
              };
              return e;
          }() },

        { "a parameter without a value leaves that parameter alone",
          [] (const B& s) { return editXml (s, [] (juce::XmlElement& x) { paramChild (x, "angle")->removeAttribute ("value"); }); },
          [] { Expectation e; e.paramOverrides = { { &ParamIds::angle, beforeSettings().params[0] } }; return e; }() },
        { "a parameter value that is not a number leaves that parameter alone",
          [] (const B& s) { return editXml (s, [] (juce::XmlElement& x) { paramChild (x, "angle")->setAttribute ("value", "nan"); }); },
          [] { Expectation e; e.paramOverrides = { { &ParamIds::angle, beforeSettings().params[0] } }; return e; }() },
        { "a parameter value whose exponent overflows the number reader leaves that parameter alone",
          [] (const B& s) { return editXml (s, [] (juce::XmlElement& x) { paramChild (x, "depth")->setAttribute ("value", "0.75e99903953552"); }); },
          [] { Expectation e; e.paramOverrides = { { &ParamIds::depth, beforeSettings().params[11] } }; return e; }() },
        { "a huge parameter value stops at the end of the range",
          [] (const B& s) { return editXml (s, [] (juce::XmlElement& x) { paramChild (x, "width")->setAttribute ("value", "1e999"); }); },
          [] { Expectation e; e.paramOverrides = { { &ParamIds::width, 180.0f } }; return e; }() },
        { "a state without Mono Safe switches it on",
          [] (const B& s) { return editXml (s, [] (juce::XmlElement& x) { x.removeChildElement (paramChild (x, "monoSafe"), true); }); },
          [] { Expectation e; e.paramOverrides = { { &ParamIds::monoSafe, 1.0f } }; return e; }() },
        { "a state with Mono Safe off turns it off",
          [] (const B& s) { return s; }, restored(),
          [] (GyrelleProcessor& p) { p.setParameterWithGesture (ParamIds::monoSafe, 1.0f); } },
        { "a state without parameters keeps them, but switches Mono Safe on",
          [] (const B& s) { return editXml (s, [] (juce::XmlElement& x) { x.deleteAllChildElements(); }); },
          [] { Expectation e; e.params = From::before; e.paramOverrides = { { &ParamIds::monoSafe, 1.0f } }; return e; }() },

        { "a state nested 32 levels deep still loads", [] (const B& s) { return nestedTo (s, 32); }, restored() },
        { "a state nested 33 levels deep is ignored", [] (const B& s) { return nestedTo (s, 33); }, unchanged() },
        { "a state nested 100000 levels deep is ignored", [] (const B&) { return fromText (deeplyNested (100000)); },
          unchanged() },
        { "a document type declaration is ignored",
          [] (const B& s)
          {
              auto t = textOf (s);
              // Placed between the XML header and the root, the position where XML allows a
              // document type.
              t.insert (t.find ("<GYRELLE"), "<!DOCTYPE GYRELLE [<!ENTITY e \"&e;&e;\">]>");
              return fromText (t);
          },
          unchanged() },
        { "a processing instruction followed by text is ignored",
          [] (const B& s) { return fromText (insertedInRoot (s, "<?note?>text")); }, unchanged() },
        { "an entity reference the parser would read as elements is ignored",
          [] (const B& s) { return fromText (insertedInRoot (s, "&<a><a><a>;")); }, unchanged() },
        { "a reference without a semicolon is ignored",
          [] (const B& s) { return fromText (insertedInRoot (s, "&what")); }, unchanged() },
        { "text that is not UTF-8 is ignored",
          [] (const B& s) { return fromText (insertedInRoot (s, "<NOTE text=\"\xc0\xbc\"/>")); }, unchanged() },
        { "a text ending inside a character reference is ignored",
          [] (const B&) { return fromText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <GYRELLE x=\"&#x"); },
          unchanged() },
        { "a binary attribute declaring -1 bytes is dropped and the rest loads",
          [] (const B& s) { return editXml (s, [] (juce::XmlElement& x) { x.setAttribute ("base64:blob", "-1."); }); },
          restored() },
        { "a binary attribute declaring -1 bytes on a child is dropped and the rest loads",
          [] (const B& s) { return fromText (insertedInRoot (s, "<NOTE base64:blob=\"-1.\"/>")); }, restored() },
        { "a binary attribute declaring 2000000000 bytes is dropped and the rest loads",
          [] (const B& s) { return fromText (insertedInRoot (s, "<NOTE base64:blob=\"2000000000.AAAA\"/>")); },
          restored() },
        { "a repeated value reads as its first",
          [] (const B& s)
          {
              auto t = textOf (s);
              // The inner search finds the angle's id and the outer one the next value= behind it.
              // This works because id is written before value; in the other order it would hit the
              // following PARAM.
              const auto at = t.find ("value=", t.find ("id=\"angle\""));
              // The new value goes in front of the saved one, so 5 is the first of the two and the
              // expected result.
              t.insert (at, "value=\"5\" ");
              return fromText (t);
          },
          [] { Expectation e; e.paramOverrides = { { &ParamIds::angle, 5.0f } }; return e; }() },
        { "a root with 120000 attributes (1.4 MB) is ignored at once",
          [] (const B& s) { return withRootAttributes (s, 120000); }, unchanged() },
        { "a root with as many attributes as the reader takes still loads",
          [] (const B& s) { return withRootAttributes (s, XmlInputGuard::defaultMaxAttributes - 3); }, restored() },
        { "a root with one attribute more than the reader takes is ignored",
          [] (const B& s) { return withRootAttributes (s, XmlInputGuard::defaultMaxAttributes - 2); }, unchanged() },
        { "elements that each carry as many attributes as the reader takes still load",
          [] (const B& s) { return fromText (insertedInRoot (s, elementsWithAttributes (20, XmlInputGuard::defaultMaxAttributes))); },
          restored() },
        { "a child with one attribute more than the reader takes is ignored",
          [] (const B& s) { return fromText (insertedInRoot (s, elementsWithAttributes (1, XmlInputGuard::defaultMaxAttributes + 1))); },
          unchanged() },
        { "a text as long as the reader takes still loads", [] (const B& s) { return paddedTo (s, largestText); }, restored() },
        { "a text one byte longer than the reader takes is ignored",
          [] (const B& s) { return paddedTo (s, largestText + 1); }, unchanged() },
        { "escaped characters in an extra attribute still load",
          [] (const B& s) { return fromText (insertedInRoot (s, "<NOTE text=\"&lt;&amp;&#65;&#x42;&quot;\"/><!-- c -->")); },
          restored() },
    };

    return cases;
}
} // namespace StateBlocks
