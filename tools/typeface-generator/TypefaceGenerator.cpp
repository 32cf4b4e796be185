// Serialises font files as juce::CustomTypeface streams and writes them into one
// C++ source file as constant byte arrays with their sizes.
//
// usage: typeface-generator <output.cpp> (<face name> <array name> <font file> <width scale>)...
//
// The width scale narrows (below 1) or widens every glyph of its face: outlines,
// advance widths and kerning are scaled horizontally, heights stay as they are.
//
// Each face holds a glyph record for every character code from 1 to 255 (codes that
// get no drawing keep an advance width and an empty outline), is neither bold nor
// italic, and takes its ascent and kerning from the font file.

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <iostream>

namespace
{
// Which character codes a font file maps to a glyph of its own.
class CharacterMap
{
public:
    explicit CharacterMap(const juce::MemoryBlock& fontBytes)
    {
        if (FT_Init_FreeType(&library) == 0)
            if (FT_New_Memory_Face(library, static_cast<const FT_Byte*>(fontBytes.getData()),
                                   (FT_Long)fontBytes.getSize(), 0, &face)
                != 0)
                face = nullptr;
    }

    ~CharacterMap()
    {
        if (face != nullptr)
            FT_Done_Face(face);

        if (library != nullptr)
            FT_Done_FreeType(library);
    }

    bool isValid() const { return face != nullptr; }
    bool maps(juce::juce_wchar c) const { return FT_Get_Char_Index(face, (FT_ULong)c) != 0; }

private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

constexpr juce::juce_wchar firstCode = 1;
constexpr int numCodes = 255;

// The codes that carry a drawing: the printable ASCII codes, 133 and the Latin-1
// codes from 161 on except 173, the soft hyphen, which stays invisible. Every other
// code keeps only its advance width.
bool drawsGlyph(juce::juce_wchar c)
{
    return (c >= 33 && c <= 126) || c == 133 || (c >= 161 && c <= 172) || (c >= 174 && c <= 255);
}

// The font's character that gives a code its drawing and advance: 133 is the
// ellipsis, as in the Windows code page, every other code is itself.
juce::juce_wchar sourceCharacter(juce::juce_wchar c)
{
    return c == 133 ? (juce::juce_wchar)0x2026 : c;
}

struct Face
{
    juce::String faceName;
    juce::String arrayName;
    juce::File fontFile;
    float widthScale;
};

juce::MemoryBlock serialiseFace(const Face& face, juce::String& summary)
{
    const auto widthScale = face.widthScale;
    juce::MemoryBlock fontBytes;

    if (!face.fontFile.loadFileAsData(fontBytes) || fontBytes.getSize() == 0)
    {
        summary = "cannot read " + face.fontFile.getFullPathName();
        return {};
    }

    auto source = juce::Typeface::createSystemTypefaceFor(fontBytes.getData(), fontBytes.getSize());
    const CharacterMap characterMap(fontBytes);

    if (!characterMap.isValid())
    {
        summary = "cannot open " + face.fontFile.getFullPathName() + " with FreeType";
        return {};
    }

    juce::CustomTypeface custom;
    custom.setCharacteristics(face.faceName, source->getAscent(), false, false, L' ');

    // Glyphs: JUCE would draw the font's missing-glyph box for codes the font does not
    // map (the control codes), so those keep only their advance width.
    juce::Array<juce::juce_wchar> mapped;

    for (auto c = firstCode; c < firstCode + numCodes; ++c)
    {
        const auto from = drawsGlyph(c) ? sourceCharacter(c) : c;
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        source->getGlyphPositions(juce::String::charToString(from), glyphs, offsets);

        juce::Path outline;

        if (drawsGlyph(c) && characterMap.maps(from) && !glyphs.isEmpty())
        {
            source->getOutlineForGlyph(glyphs.getFirst(), outline);
            outline.applyTransform(juce::AffineTransform::scale(widthScale, 1.0f));
            mapped.add(c);
        }

        custom.addGlyph(c, outline, (offsets.size() > 1 ? offsets[1] : 0.0f) * widthScale);
    }

    // Kerning: every ordered pair of mapped codes whose pair advance differs from the
    // first glyph's own advance. JUCE reads kerning only from a font's 'kern' table.
    for (auto first : mapped)
    {
        const auto firstWidth = source->getStringWidth(juce::String::charToString(sourceCharacter(first)));

        for (auto second : mapped)
        {
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            source->getGlyphPositions(juce::String::charToString(sourceCharacter(first))
                                          + juce::String::charToString(sourceCharacter(second)),
                                      glyphs, offsets);

            if (offsets.size() > 1 && offsets[1] != firstWidth)
                custom.addKerningPair(first, second, (offsets[1] - firstWidth) * widthScale);
        }
    }

    juce::MemoryOutputStream out;

    if (!custom.writeToStream(out))
    {
        summary = "cannot serialise " + face.faceName;
        return {};
    }

    out.flush();

    // Read the stream back the way the plug-in will, and count what it holds.
    juce::MemoryInputStream in(out.getData(), out.getDataSize(), false);
    juce::CustomTypeface check(in);

    int withOutline = 0;

    for (auto c = firstCode; c < firstCode + numCodes; ++c)
    {
        juce::Path p;
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        check.getGlyphPositions(juce::String::charToString(c), glyphs, offsets);

        if (!glyphs.isEmpty() && check.getOutlineForGlyph(glyphs.getFirst(), p) && !p.isEmpty())
            ++withOutline;
    }

    juce::GZIPDecompressorInputStream unzipped(new juce::MemoryInputStream(out.getData(), out.getDataSize(), false),
                                               true);
    unzipped.readString();
    unzipped.readBool();
    unzipped.readBool();
    unzipped.readFloat();
    unzipped.readShort();
    const auto numGlyphs = unzipped.readInt();

    for (int i = 0; i < numGlyphs; ++i)
    {
        unzipped.readShort();
        unzipped.readFloat();
        juce::Path p;
        p.loadPathFromStream(unzipped);
    }

    const auto numKerningPairs = unzipped.readInt();

    summary << face.arrayName << ": face \"" << check.getName() << "\", width scale " << widthScale << ", "
            << (int)out.getDataSize() << " bytes, ascent " << check.getAscent() << ", " << numGlyphs
            << " glyph records (" << withOutline << " with outlines), " << numKerningPairs << " kerning pairs, from "
            << face.fontFile.getFileName();

    return out.getMemoryBlock();
}

void writeArray(juce::MemoryOutputStream& cpp, const juce::String& arrayName, const juce::String& summary,
                const juce::MemoryBlock& data)
{
    cpp << "// " << summary << "\n";
    cpp << "const unsigned char " << arrayName << "[] = {";

    for (size_t i = 0; i < data.getSize(); ++i)
    {
        if (i % 16 == 0)
            cpp << "\n    ";

        cpp << (int)static_cast<unsigned char>(data[i]) << (i + 1 < data.getSize() ? "," : "");
    }

    cpp << "\n};\n\nconst int " << arrayName << "Size = " << (int)data.getSize() << ";\n\n";
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc < 6 || (argc - 2) % 4 != 0)
    {
        std::cerr << "usage: typeface-generator <output.cpp> (<face name> <array name> <font file> <width scale>)...\n";
        return 2;
    }

    const auto outputFile = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);

    juce::MemoryOutputStream cpp;
    cpp << "// Generated by tools/typeface-generator: do not edit.\n"
        << "// Each array is a juce::CustomTypeface stream built from the font file\n"
        << "// named above it, under a face name of this plug-in.\n\n"
        << "#include \"DinCondTypefaces.h\"\n\n";

    for (int i = 2; i + 3 < argc; i += 4)
    {
        const Face face { argv[i], argv[i + 1], juce::File::getCurrentWorkingDirectory().getChildFile(argv[i + 2]),
                          juce::String(argv[i + 3]).getFloatValue() };

        if (face.widthScale <= 0.0f)
        {
            std::cerr << "width scale must be positive: " << argv[i + 3] << "\n";
            return 2;
        }

        juce::String summary;
        const auto data = serialiseFace(face, summary);
        std::cout << summary << "\n";

        if (data.isEmpty())
            return 1;

        writeArray(cpp, face.arrayName, summary, data);
    }

    if (!outputFile.replaceWithData(cpp.getData(), cpp.getDataSize()))
    {
        std::cerr << "cannot write " << outputFile.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
