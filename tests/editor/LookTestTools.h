#pragma once

// Small helpers for the look tests: a canvas to draw on with the software renderer, pictures
// saved to the build tree for a look by eye, and colour and path inspection.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <vector>

namespace looktest
{
inline juce::Image makeCanvas (int width, int height, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    if (! background.isTransparent())
        image.clear (image.getBounds(), background);
    return image;
}

inline void savePicture (const juce::Image& image, const juce::String& name)
{
    const juce::File dir (GYRELLE_PICTURE_DIR);
    dir.createDirectory();
    const auto file = dir.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}

// The largest difference of one channel, alpha included, in 0..255.
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()),
                       std::abs ((int) a.getAlpha() - (int) b.getAlpha()));
}

inline bool near (juce::Colour actual, juce::Colour expected, int tolerance = 6)
{
    return colourDistance (actual, expected) <= tolerance;
}

// The pixel at a point given in float coordinates (the pixel that contains it).
inline juce::Colour pixelAt (const juce::Image& image, float x, float y)
{
    return image.getPixelAt ((int) std::floor (x), (int) std::floor (y));
}

// The pixel at distance r from (cx, cy), angle in radians clockwise from 12 o'clock.
inline juce::Colour pixelOnDial (const juce::Image& image, float cx, float cy, float angle, float r)
{
    return pixelAt (image, cx + std::sin (angle) * r, cy - std::cos (angle) * r);
}

// Whether a pixel carries the ink of a light text, over a dark or a transparent ground.
inline bool isInk (juce::Colour c)
{
    return c.getPerceivedBrightness() * c.getFloatAlpha() > 0.3f;
}

// How much the ink in a box of a picture looks like the given text drawn alone in that box on
// the picture's ground, in 0..1: the pixels inked in both, over the pixels inked in either.
inline float textLikeness (const juce::Image& picture, juce::Rectangle<float> box, const juce::String& text,
                           const juce::Font& font, juce::Justification justification, juce::Colour colour,
                           juce::Colour ground)
{
    auto alone = makeCanvas (picture.getWidth(), picture.getHeight(), ground);
    {
        juce::Graphics g (alone);
        g.setColour (colour);
        g.setFont (font);
        g.drawText (text, box, justification, true);
    }

    int both = 0, either = 0;
    const auto area = box.getSmallestIntegerContainer().getIntersection (picture.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const bool drawn = isInk (alone.getPixelAt (x, y));
            const bool shown = isInk (picture.getPixelAt (x, y));
            both += drawn && shown ? 1 : 0;
            either += drawn || shown ? 1 : 0;
        }

    return either > 0 ? (float) both / (float) either : 0.0f;
}

struct PathElement
{
    juce::Path::Iterator::PathElementType type;
    std::vector<juce::Point<float>> points;
};

inline std::vector<PathElement> elementsOf (const juce::Path& path)
{
    std::vector<PathElement> elements;

    for (juce::Path::Iterator it (path); it.next();)
    {
        PathElement e { it.elementType, {} };

        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
            case juce::Path::Iterator::lineTo:      e.points = { { it.x1, it.y1 } }; break;
            case juce::Path::Iterator::quadraticTo: e.points = { { it.x1, it.y1 }, { it.x2, it.y2 } }; break;
            case juce::Path::Iterator::cubicTo:     e.points = { { it.x1, it.y1 }, { it.x2, it.y2 }, { it.x3, it.y3 } }; break;
            case juce::Path::Iterator::closePath:   break;
        }

        elements.push_back (e);
    }

    return elements;
}

// The points of a path made only of a start and lines, in order.
inline std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (const auto& e : elementsOf (path))
        points.insert (points.end(), e.points.begin(), e.points.end());
    return points;
}

inline bool isClosed (const juce::Path& path)
{
    const auto elements = elementsOf (path);
    return ! elements.empty() && elements.back().type == juce::Path::Iterator::closePath;
}
} // namespace looktest
