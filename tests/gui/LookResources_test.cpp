/*
 * Checks the look's fixed resources without opening an editor: the title words, the three house
 * colours down to their ARGB value, the two embedded condensed typefaces, the background fragment
 * shader's source text, and whether the title and label texts fit the widths the editor layout
 * gives them. The typefaces are checked both through loadEmbeddedTypeface and by reading their
 * compressed stream record by record, so a stream that loads but is laid out wrongly still fails.
 * Colour, typeface and fit checks are parameterised tables, so each check runs once per colour,
 * face or text.
 */
#include "DinCondTypefaces.h"
#include "LookResources.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
//==============================================================================
TEST(TitleWords, AreTheFiveTitleTextsInOrder)
{
    // The version word keeps its trailing blank; the next test shows that the digits are appended
    // straight after it.
    const char* const expected[] = { "STONEMARCH", "2", "AUDIO", "VELMORA", "VERSION: " };

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(titleWords[i], juce::String(expected[i])) << "word " << i;
}

TEST(TitleWords, VersionLineHasOneBlankBetweenColonAndDigits)
{
    // Appending a version string must give exactly one blank after the colon, so titleWords[4]
    // must end in a single blank and in nothing else.
    EXPECT_EQ(titleWords[4] + "2.0.1", juce::String("VERSION: 2.0.1"));
}

//==============================================================================
struct ColourCase
{
    const char* name;
    // Held by address and read only when the test runs, so the comparison sees the global colour
    // as it is at that time.
    const juce::Colour* colour;
    // The expected colour packed as juce ARGB: alpha in the top byte, then red, green and blue.
    // darkGreyFaded therefore differs from darkGrey only in its alpha byte.
    juce::uint32 argb;
};

class HouseColours : public ::testing::TestWithParam<ColourCase>
{
};

TEST_P(HouseColours, HaveTheirExactComponents)
{
    EXPECT_EQ(GetParam().colour->getARGB(), GetParam().argb);
}

// Each instance is named after its case's name field, so a failure names the colour.
INSTANTIATE_TEST_SUITE_P(All, HouseColours,
                         ::testing::Values(ColourCase { "darkGrey", &darkGreyColour, 0xFF1D1D1Du },
                                           ColourCase { "darkGreyFaded", &darkGreyFadedColour, 0x9B1D1D1Du },
                                           ColourCase { "slateBlue", &slateBlueColour, 0xFF7F939Cu }),
                         [](const auto& info) { return std::string(info.param.name); });

//==============================================================================
struct TypefaceCase
{
    const char* faceName;
    const unsigned char* data;
    // Held by address: the size is a global int beside the data and is only read when the test
    // runs.
    const int* size;
};

class EmbeddedTypeface : public ::testing::TestWithParam<TypefaceCase>
{
protected:
    // Builds a new typeface from the case's compressed bytes on every call, casting the int size
    // to the std::size_t that the loader takes.
    juce::Typeface::Ptr load() const { return loadEmbeddedTypeface(GetParam().data, (std::size_t)*GetParam().size); }

    // Maps one character to the glyph index the typeface gives it, through getGlyphPositions on a
    // one-character string. Returns -1 when the face returns no glyph for that string.
    static int glyphIndexOf(juce::Typeface& face, juce::juce_wchar c)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        face.getGlyphPositions(juce::String::charToString(c), glyphs, offsets);
        return glyphs.isEmpty() ? -1 : glyphs.getFirst();
    }
};

TEST_P(EmbeddedTypeface, IsOneZlibStream)
{
    // More than two bytes must exist before the first two are read, so a tiny array fails here
    // instead of being read past its end.
    ASSERT_GT(*GetParam().size, 2);
    EXPECT_EQ(GetParam().data[0], 0x78);
    EXPECT_EQ(GetParam().data[1], 0x9C);
}

TEST_P(EmbeddedTypeface, ReportsItsFaceNameAndIsNeitherBoldNorItalic)
{
    auto face = load();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getName(), juce::String(GetParam().faceName));

    const juce::Font font(face);
    EXPECT_FALSE(font.isBold());
    EXPECT_FALSE(font.isItalic());
    EXPECT_EQ(font.getTypefaceName(), juce::String(GetParam().faceName));
}

TEST_P(EmbeddedTypeface, HasAnAscentLikeACondensedSansSerif)
{
    auto face = load();
    // The ascent is a fraction of the font height. The band 0.7 to 0.9 is what this test accepts
    // for a condensed sans-serif.
    EXPECT_GT(face->getAscent(), 0.7f);
    EXPECT_LT(face->getAscent(), 0.9f);
}

TEST_P(EmbeddedTypeface, HoldsOneGlyphRecordForEveryCodeFrom1To255AndDefaultsToTheBlank)
{
    // Read the stream's records directly: face name, bold, italic, ascent, default
    // character, glyph records (code, advance, outline), kerning pairs.
    juce::GZIPDecompressorInputStream in(new juce::MemoryInputStream(GetParam().data, (size_t)*GetParam().size, false),
                                         true);

    // The fields must be read in the order they were written. One wrong step would shift every
    // later field, so the isExhausted check at the end confirms that the whole layout was
    // consumed.
    EXPECT_EQ(in.readString(), juce::String(GetParam().faceName));
    EXPECT_FALSE(in.readBool());
    EXPECT_FALSE(in.readBool());
    const float ascent = in.readFloat();
    EXPECT_GT(ascent, 0.0f);
    // The default character is stored as a 16-bit code. Casting through uint16 keeps codes above
    // 32767 from turning negative.
    EXPECT_EQ((juce::juce_wchar)(juce::uint16)in.readShort(), (juce::juce_wchar)' ');

    const int numGlyphs = in.readInt();
    // Exactly 255 records, checked below as codes 1 to 255 in ascending order.
    ASSERT_EQ(numGlyphs, 255);

    for (int i = 0; i < numGlyphs; ++i)
    {
        const auto code = (juce::juce_wchar)(juce::uint16)in.readShort();
        EXPECT_EQ(code, (juce::juce_wchar)(i + 1));
        const float advance = in.readFloat();
        EXPECT_GE(advance, 0.0f) << "code " << (int)code;

        // Printable ASCII (32, the blank, through 126) must advance the pen. Other codes may have
        // a zero advance.
        if (code >= 32 && code <= 126)
        {
            EXPECT_GT(advance, 0.0f) << "code " << (int)code;
        }

        juce::Path outline;
        // The outline is not checked, but it must still be read to bring the stream to the next
        // record.
        outline.loadPathFromStream(in);
    }

    const int numKerningPairs = in.readInt();
    EXPECT_GE(numKerningPairs, 0);

    // Each kerning pair is two 16-bit codes and a float. They are read only to step past them.
    for (int i = 0; i < numKerningPairs; ++i)
    {
        in.readShort();
        in.readShort();
        in.readFloat();
    }

    // Nothing may follow the kerning pairs, which proves the record layout read above matches the
    // data exactly.
    EXPECT_TRUE(in.isExhausted());
}

TEST_P(EmbeddedTypeface, DrawsPrintableCodesAndLeavesControlCodesBlank)
{
    auto face = load();

    const auto outlineOf = [&face](juce::juce_wchar c)
    {
        juce::Path p;
        face->getOutlineForGlyph(glyphIndexOf(*face, c), p);
        return p;
    };

    for (juce::juce_wchar c = 33; c <= 126; ++c)
        EXPECT_FALSE(outlineOf(c).isEmpty()) << "code " << (int)c;

    // Codes 1 to 32 include the blank, and none of them may draw anything.
    for (juce::juce_wchar c = 1; c <= 32; ++c)
        EXPECT_TRUE(outlineOf(c).isEmpty()) << "code " << (int)c;

    EXPECT_TRUE(outlineOf(127).isEmpty());
    EXPECT_GT(face->getStringWidth("STONEMARCH"), face->getStringWidth("2"));

    // Above ASCII: 133 (the ellipsis) and Latin-1 from 161 on are drawn, except the
    // soft hyphen 173; the C1 control codes and the no-break space are blank.
    for (juce::juce_wchar c = 128; c <= 255; ++c)
    {
        // Drawn above ASCII: 133, 161 to 172, and 174 to 255. For example, 160 and 173 are left
        // blank, and so are 128 to 132 and 134 to 160.
        const bool drawn = c == 133 || (c >= 161 && c <= 172) || c >= 174;
        EXPECT_EQ(!outlineOf(c).isEmpty(), drawn) << "code " << (int)c;
    }

    // The ellipsis sits low and is wider than one dot.
    const auto ellipsis = outlineOf(133).getBounds();
    const auto dot = outlineOf('.').getBounds();
    EXPECT_GT(ellipsis.getWidth(), 2.0f * dot.getWidth());
    // The bottoms agree within 0.05 of the em, so the ellipsis rests where the full stop does.
    EXPECT_NEAR(ellipsis.getBottom(), dot.getBottom(), 0.05f);
}

// The test names drop the hyphen, giving DINCondBlack and DINCondMedium, because gtest names may
// contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Both, EmbeddedTypeface,
                         ::testing::Values(TypefaceCase { "DINCond-Black", dinCondBlackData, &dinCondBlackDataSize },
                                           TypefaceCase { "DINCond-Medium", dinCondMediumData,
                                                          &dinCondMediumDataSize }),
                         [](const auto& info)
                         { return juce::String(info.param.faceName).removeCharacters("-").toStdString(); });

TEST(EmbeddedTypefaces, AreTwoDifferentFaces)
{
    // Different data sizes and different widths for the same word rule out the two entries holding
    // the same face.
    EXPECT_NE(dinCondBlackDataSize, dinCondMediumDataSize);
    auto black = loadEmbeddedTypeface(dinCondBlackData, (std::size_t)dinCondBlackDataSize);
    auto medium = loadEmbeddedTypeface(dinCondMediumData, (std::size_t)dinCondMediumDataSize);
    EXPECT_NE(black->getStringWidth("STONEMARCH"), medium->getStringWidth("STONEMARCH"));
}

//==============================================================================
// The background shader's text; what it draws is checked in BackgroundShader_test.
TEST(BackgroundShader, DeclaresItsUniformsAndConstants)
{
    // Each entry must appear word for word as a substring. A change of spacing alone, such as
    // "gauss2d(" without the blank, fails this check.
    const char* const declarations[] = {
        "uniform float time;",
        "uniform vec2 mouse;",
        "uniform vec2 resolution;",
        "const float AMPLITUDE = 1.0;",
        "const float EULER_NUMBER = 2.718281828;",
        "const float x0 = 0.5;",
        "const float y0 = 0.5;",
        "const float spreadX = 0.5;",
        "const float spreadY = 0.5;",
        "float gauss2d (float x, float y)",
        "void main()",
        "gl_FragCoord.xy / resolution.xy",
        "gauss2d (position.x, position.y) + 0.2",
        "gl_FragColor = vec4 (intensidade * 0.776, intensidade * 0.776, intensidade * 0.784, 1.0);"
    };

    for (auto* d : declarations)
        EXPECT_TRUE(fragmentShaderCode.contains(d)) << d;
}

TEST(BackgroundShader, LeavesTheVersionLineToJuce)
{
    // The source must carry no #version directive of its own.
    EXPECT_FALSE(fragmentShaderCode.contains("#version"));
}

TEST(BackgroundShader, BracketsBalance)
{
    // Running counts of openers minus closers. A negative count at any point means a closer came
    // before its opener, which a final zero alone would not catch.
    int round = 0, curly = 0;

    for (auto c : fragmentShaderCode)
    {
        round += (c == '(') - (c == ')');
        curly += (c == '{') - (c == '}');
        ASSERT_GE(round, 0);
        ASSERT_GE(curly, 0);
    }

    EXPECT_EQ(round, 0);
    EXPECT_EQ(curly, 0);
}
} // namespace

namespace
{
//==============================================================================
// The editor and the about splash set the title words at fixed left edges
// (20, 120, 570 and 617 at 25 pixels high) and the labels in boxes 70 wide at
// 15 pixels: the faces must be narrow enough that nothing overlaps or gets cut.
struct FitCase
{
    const char* text;
    bool black;
    float height;
    // Horizontal room in pixels. For title words, the room is the gap to the next word's left edge
    // minus 3.
    float room;
};

class LayoutFit : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(LayoutFit, TextFitsItsRoom)
{
    const auto& c = GetParam();
    auto face = c.black ? loadEmbeddedTypeface(dinCondBlackData, (std::size_t)dinCondBlackDataSize)
                        : loadEmbeddedTypeface(dinCondMediumData, (std::size_t)dinCondMediumDataSize);
    // Measured with the float width at the case's height, so a text only a fraction of a pixel too
    // wide still fails.
    const auto width = juce::Font(face).withHeight(c.height).getStringWidthFloat(c.text);
    EXPECT_LT(width, c.room) << c.text;
}

// Room values follow the fixed left edges: "2" at 120 minus STONEMARCH at 20 leaves 100; VELMORA
// at 617 minus AUDIO at 570 leaves 47; VELMORA has up to the editor's 700-pixel width. Test names
// come from labelName.
INSTANTIATE_TEST_SUITE_P(TitleAndLabels, LayoutFit,
                         ::testing::Values(FitCase { "STONEMARCH", true, 25.0f, 100.0f - 3.0f }, // before "2"
                                           FitCase { "AUDIO", true, 25.0f, 47.0f - 3.0f },       // before "VELMORA"
                                           FitCase { "VELMORA", false, 25.0f, 700.0f - 617.0f }, // inside the editor
                                           FitCase { "VERSION: 2.0.1", false, 12.5f, 200.0f },
                                           FitCase { "Sensitivity", false, 15.0f, 70.0f },
                                           FitCase { "Make-Up Gain", false, 15.0f, 70.0f },
                                           FitCase { "Gain Reduction", false, 15.0f, 70.0f }),
                         [](const ::testing::TestParamInfo<FitCase>& info) { return labelName(info.param.text); });
} // namespace
