/*
 * Records what a juce::Graphics asks it to fill, instead of drawing anything. setOrigin and
 * addTransform build up the current transform, and setFill and setFont set the current colour and
 * font. Each fillRect, fillPath or drawGlyph then appends an Operation with the transform already
 * applied, so tests read geometry in final coordinates. saveState and restoreState keep a stack of
 * that state. Clipping calls are accepted and ignored, so paint code is never made to skip a fill.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// A graphics context that draws nothing and records what it was asked to fill:
// rectangles, paths (in their final coordinates) and glyphs, each with the colour
// and font current at the time. Lets tests check the geometry of a paint routine
// exactly, without reading pixels.
class RecordingGraphicsContext : public juce::LowLevelGraphicsContext
{
public:
    struct Operation
    {
        enum class Kind
        {
            rectangle,
            path,
            glyph
        };

        Kind kind;
        juce::Colour colour;
        juce::Rectangle<float> rectangle; // rectangle, or the bounds of the path
        juce::Path path;                  // paths only
        juce::Font font;                  // glyphs only
        // The glyph index given to drawGlyph; stays 0 for rectangles and paths.
        int glyphNumber = 0;
        juce::Point<float> origin; // glyphs only: where the glyph is drawn
    };

    std::vector<Operation> operations;

    // What fillAll fills: the area being painted.
    juce::Rectangle<int> clipBounds { -100000, -100000, 200000, 200000 };

    // Returns copies of the matching operations in recording order, so index 0 is the first fill
    // of that kind.
    std::vector<Operation> ofKind(Operation::Kind kind) const
    {
        std::vector<Operation> result;

        for (auto& op : operations)
            if (op.kind == kind)
                result.push_back(op);

        return result;
    }

    bool isVectorDevice() const override { return false; }
    void setOrigin(juce::Point<int> o) override
    {
        // The translation is applied before the existing transform, so an origin set inside a
        // scaled state is scaled too, as it would be on a real context.
        state.transform = juce::AffineTransform::translation((float)o.x, (float)o.y).followedBy(state.transform);
    }
    void addTransform(const juce::AffineTransform& t) override { state.transform = t.followedBy(state.transform); }
    float getPhysicalPixelScaleFactor() override { return 1.0f; }
    // Every clip reports a non-empty region.
    bool clipToRectangle(const juce::Rectangle<int>&) override { return true; }
    bool clipToRectangleList(const juce::RectangleList<int>&) override { return true; }
    void excludeClipRectangle(const juce::Rectangle<int>&) override {}
    void clipToPath(const juce::Path&, const juce::AffineTransform&) override {}
    void clipToImageAlpha(const juce::Image&, const juce::AffineTransform&) override {}
    bool clipRegionIntersects(const juce::Rectangle<int>&) override { return true; }
    juce::Rectangle<int> getClipBounds() const override { return clipBounds; }
    bool isClipEmpty() const override { return false; }
    void saveState() override { saved.push_back(state); }
    void restoreState() override
    {
        // A restore without a matching save is ignored instead of popping an empty stack.
        if (!saved.empty())
        {
            state = saved.back();
            saved.pop_back();
        }
    }
    void beginTransparencyLayer(float) override {}
    void endTransparencyLayer() override {}
    // Only the fill's plain colour is kept; gradients and images are not recorded.
    void setFill(const juce::FillType& fill) override { state.colour = fill.colour; }
    // Opacity is ignored, so recorded colours carry only their own alpha.
    void setOpacity(float) override {}
    void setInterpolationQuality(juce::Graphics::ResamplingQuality) override {}

    void fillRect(const juce::Rectangle<int>& r, bool) override { fillRect(r.toFloat()); }
    void fillRect(const juce::Rectangle<float>& r) override
    {
        // Under a rotation, a rectangle is recorded as the bounding box of its transformed
        // corners.
        const auto placed = state.transform.isIdentity() ? r : r.transformedBy(state.transform);
        Operation op { Operation::Kind::rectangle, state.colour, placed, {}, {}, 0, {} };
        operations.push_back(op);
    }
    void fillRectList(const juce::RectangleList<float>& list) override
    {
        for (auto& r : list)
            fillRect(r);
    }
    void fillPath(const juce::Path& p, const juce::AffineTransform& t) override
    {
        juce::Path transformed(p);
        // The path's own transform comes first, then the context's, giving final coordinates.
        transformed.applyTransform(t.followedBy(state.transform));
        Operation op { Operation::Kind::path, state.colour, transformed.getBounds(), transformed, {}, 0, {} };
        operations.push_back(op);
    }
    void drawImage(const juce::Image&, const juce::AffineTransform&) override {}
    void drawLine(const juce::Line<float>&) override {}
    void setFont(const juce::Font& f) override { state.font = f; }
    const juce::Font& getFont() override { return state.font; }
    void drawGlyph(int glyphNumber, const juce::AffineTransform& t) override
    {
        // Only the translation of the combined transform is kept, as the glyph's origin; its size
        // travels with the recorded font.
        auto full = t.followedBy(state.transform);
        Operation op { Operation::Kind::glyph,
                       state.colour,
                       {},
                       {},
                       state.font,
                       glyphNumber,
                       { full.getTranslationX(), full.getTranslationY() } };
        operations.push_back(op);
    }

private:
    struct State
    {
        juce::Colour colour;
        juce::Font font;
        juce::AffineTransform transform;
    };

    State state;
    std::vector<State> saved;
};
