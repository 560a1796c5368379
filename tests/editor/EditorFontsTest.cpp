/*
 * Checks that the editor's font getters deliver the compiled-in typefaces, share one typeface per
 * face and give it up at the framework's shutdown. The getter cases run from one table of faces,
 * which pairs each getter with the family and style it must resolve to. Further cases race the
 * first calls from several threads and run a shutdown and restart in a child process. The last two
 * look below the getters, at the embedded font data and at the palette's exact colour values.
 */
#include "BinaryData.h"
#include "EditorFonts.h"
#include "Palette.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
// Holds a plain function pointer, so the same checks can call each getter with any height.
struct Face
{
    juce::Font (*getter) (float);
    const char* family;
    const char* style;
    const char* what;
};

// The threaded case indexes this table with a literal 4, and the shutdown case matches its kept
// typefaces to it by position. A new row needs that 4 changed as well.
const Face faces[] = {
    { displayFont, "Anton", "Regular", "title and angle readout" },
    { monoFont, "Space Mono", "Regular", "labels and values" },
    { monoBoldFont, "Space Mono", "Bold", "buttons, menus and panel titles" },
    { italicFont, "Barlow Condensed", "Italic", "subtitles and hints" },
};
} // namespace

TEST (EditorFonts, EachGetterReturnsItsCompiledInFaceAtTheAskedHeight)
{
    for (const auto& face : faces)
    {
        for (float height : { 9.0f, 13.0f, 44.0f })
        {
            const auto font = face.getter (height);
            EXPECT_EQ (font.getTypefaceName(), face.family) << face.what;
            EXPECT_EQ (font.getTypefaceStyle(), face.style) << face.what;
            EXPECT_FLOAT_EQ (font.getHeight(), height) << face.what;
            EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.0f) << face.what << ": callers add their own kerning";
            EXPECT_FLOAT_EQ (font.getHorizontalScale(), 1.0f) << face.what;

            // The font's own name is only what was asked for. The resolved typeface shows which
            // face is really used, so a missing face replaced by a system font is caught here.
            const auto typeface = font.getTypefacePtr();
            ASSERT_NE (typeface, nullptr) << face.what;
            EXPECT_EQ (typeface->getName(), face.family) << face.what << ": not a system fallback";
            EXPECT_EQ (typeface->getStyle(), face.style) << face.what;
        }
    }

    EXPECT_TRUE (italicFont (12.0f).isItalic()) << "the italic face itself, not a slanted regular";
    EXPECT_FALSE (monoFont (12.0f).isItalic());
    EXPECT_TRUE (monoBoldFont (12.0f).isBold());
}

TEST (EditorFonts, ATypefaceIsMadeOnceAndSharedAcrossHeights)
{
    for (const auto& face : faces)
    {
        // Keeps a reference for the whole pass, so the typeface stays alive and its address cannot
        // be reused by a later one, which would make the pointer comparisons meaningless.
        const auto first = face.getter (10.0f).getTypefacePtr();
        EXPECT_EQ (face.getter (31.0f).getTypefacePtr().get(), first.get()) << face.what;
        // Kerning belongs to the font and not to its typeface, so changing it must not lead to a
        // second typeface.
        EXPECT_EQ (face.getter (10.0f).withExtraKerningFactor (0.18f).getTypefacePtr().get(), first.get()) << face.what;
    }

    EXPECT_NE (monoFont (10.0f).getTypefacePtr().get(), monoBoldFont (10.0f).getTypefacePtr().get())
        << "Regular and Bold are separate faces, not a synthetic bold";
}

TEST (EditorFonts, FirstCallsFromManyThreadsAgreeOnOneTypeface)
{
    // Under CTest each case runs in its own process, so this really races the first call.
    constexpr int threads = 8;
    // Each thread writes only its own four slots, such as slot 2 * 4 + 3 = 11 for thread 2 and
    // face 3, so the vector needs no lock. It must have its full size before the threads start.
    std::vector<juce::Typeface*> seen (threads * 4, nullptr);
    std::vector<std::thread> workers;
    std::atomic<bool> go { false };

    // The thread number is captured by value because the loop goes on changing it while earlier
    // workers run.
    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([&, t]
        {
            // Holds the workers back until all have been created; otherwise the first could finish
            // before the last one starts and nothing would race.
            while (! go.load())
                std::this_thread::yield();
            for (int f = 0; f < 4; ++f)
                seen[(size_t) (t * 4 + f)] = faces[f].getter (12.0f).getTypefacePtr().get();
        });

    go = true;
    // The joins must come before the results are read, as they make the workers' writes visible to
    // this thread.
    for (auto& w : workers)
        w.join();

    for (int f = 0; f < 4; ++f)
    {
        ASSERT_NE (seen[(size_t) f], nullptr);
        for (int t = 1; t < threads; ++t)
            EXPECT_EQ (seen[(size_t) (t * 4 + f)], seen[(size_t) f]) << faces[f].what;
    }
}

TEST (EditorFontsDeathTest, TheFrameworkShutdownReleasesEveryFaceAndARestartMakesThemAgain)
{
    // A face still held when the program's statics are torn down is reported as leaked in Debug
    // builds, so the framework's own shutdown must let go of it. Run in a child process of its
    // own: the shutdown takes every other framework singleton of the process with it.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // Expectations that fail inside the child would not reach the parent's results, so the child
    // counts its own failures, explains them on stderr and passes the verdict on as its exit code.
    EXPECT_EXIT (
        {
            std::vector<juce::Typeface::Ptr> kept;

            {
                // Drawn text fills the renderer's glyph cache, which holds fonts of its own.
                juce::Image image (juce::Image::ARGB, 200, 40, true, juce::SoftwareImageType());
                juce::Graphics g (image);

                for (const auto& face : faces)
                {
                    // The kept reference lets the typeface outlive the shutdown, so its count can
                    // still be read. The image and graphics context end with their block, before
                    // the shutdown, so they cannot be what holds a face.
                    kept.push_back (face.getter (14.0f).getTypefacePtr());
                    g.setFont (face.getter (14.0f));
                    g.drawText ("SHUTDOWN 0.5 Hz", 0, 0, 200, 40, juce::Justification::centred, false);
                }
            }

            juce::DeletedAtShutdown::deleteAll();
            int failures = 0;

            for (size_t f = 0; f < kept.size(); ++f)
            {
                // A count of 1 means that only the kept reference is left; the message subtracts
                // it to report the other holders.
                if (kept[f]->getReferenceCount() != 1)
                {
                    std::fprintf (stderr, "%s: still held %d times after shutdown\n", faces[f].what,
                                  kept[f]->getReferenceCount() - 1);
                    ++failures;
                }

                const auto again = faces[f].getter (14.0f).getTypefacePtr();

                // The old typeface is still alive in the kept list, so a newly made one cannot
                // have its address, and an equal pointer proves that the old one was handed out
                // again.
                if (again == nullptr || again == kept[f] || again->getName() != juce::String (faces[f].family))
                {
                    std::fprintf (stderr, "%s: not made afresh after a restart\n", faces[f].what);
                    ++failures;
                }
            }

            juce::DeletedAtShutdown::deleteAll();
            std::fflush (stderr);
            std::_Exit (failures == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
}

TEST (EditorFonts, FiveFontFilesAreCompiledInUnderTheirResourceNames)
{
    struct Resource { const char* name; const char* file; const char* family; const char* style; };
    // Barlow Condensed Regular has no row in the table of faces above, so this is the only case
    // that covers it. The order of the rows matters, since they are compared with the resource
    // list by index.
    const Resource resources[] = {
        { "AntonRegular_ttf", "Anton-Regular.ttf", "Anton", "Regular" },
        { "BarlowCondensedRegular_ttf", "BarlowCondensed-Regular.ttf", "Barlow Condensed", "Regular" },
        { "BarlowCondensedItalic_ttf", "BarlowCondensed-Italic.ttf", "Barlow Condensed", "Italic" },
        { "SpaceMonoRegular_ttf", "SpaceMono-Regular.ttf", "Space Mono", "Regular" },
        { "SpaceMonoBold_ttf", "SpaceMono-Bold.ttf", "Space Mono", "Bold" },
    };

    // Stops the case on a mismatch, because the loop below indexes the list up to 4.
    ASSERT_EQ (BinaryData::namedResourceListSize, 5);

    for (int i = 0; i < 5; ++i)
    {
        const auto& r = resources[i];
        EXPECT_STREQ (BinaryData::namedResourceList[i], r.name) << "resource order";
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (r.name), r.file);

        int size = 0;
        const auto* data = BinaryData::getNamedResource (r.name, size);
        ASSERT_NE (data, nullptr) << r.name;
        ASSERT_GT (size, 10000) << r.name;
        // TrueType files start with the sfnt version 0x00010000.
        EXPECT_EQ (juce::ByteOrder::bigEndianInt (data), 0x00010000u) << r.name << " is not a TrueType file";

        // Builds the typeface straight from the bytes, without the getters, so a resource name
        // attached to the wrong font file is found here.
        const auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        ASSERT_NE (typeface, nullptr) << r.name;
        EXPECT_EQ (typeface->getName(), r.family) << r.name;
        EXPECT_EQ (typeface->getStyle(), r.style) << r.name;
    }
}

TEST (PaletteAndFonts, HoldsTwelveOpaqueColours)
{
    struct Row { juce::Colour colour; juce::uint32 argb; const char* name; };
    // The expected values are written out as alpha, red, green and blue, so changing a palette
    // colour means changing its row too.
    const Row rows[] = {
        { Palette::backdrop, 0xff180d17, "backdrop" }, { Palette::inkBlack, 0xff0f070e, "inkBlack" },
        { Palette::panelFill, 0xff241a23, "panelFill" }, { Palette::raised, 0xff2d2030, "raised" },
        { Palette::edge, 0xff31242f, "edge" }, { Palette::dimText, 0xff6e5f6b, "dimText" },
        { Palette::softText, 0xffb0a3ad, "softText" }, { Palette::paper, 0xfff7f3eb, "paper" },
        { Palette::gold, 0xffe9b94d, "gold" }, { Palette::deepGold, 0xffba8323, "deepGold" },
        { Palette::pink, 0xffef45a0, "pink" }, { Palette::violet, 0xff6f2eac, "violet" },
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (row.colour.getARGB(), row.argb) << row.name;
        EXPECT_TRUE (row.colour.isOpaque()) << row.name;
    }

    // An alpha of 0.22 becomes 0.22 * 255 = 56.1, stored as 56 or 0x38, while the colour part
    // stays the same.
    EXPECT_EQ (Palette::pink.withAlpha (0.22f).getARGB(), 0x38ef45a0u) << "translucent shades are made where they are used";
}
