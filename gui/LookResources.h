#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <limits>

// The editor's fixed look: the background shader, the title words and the three
// house colours. Built once when the library loads and never changed after, so
// any thread (the message thread, the OpenGL render thread) may read them.

// GLSL for the legacy fragment stage: a static grey vignette over the editor.
// Uniforms: "time" (float), "mouse" (vec2), "resolution" (vec2). No #version
// line: JUCE prefixes what the context needs.
extern const juce::String fragmentShaderCode;

// "STONEMARCH", "2", "AUDIO", "VELMORA", "VERSION: " (the last ends with a blank).
extern const juce::String titleWords[5];

// The design size: the editor and the about splash give every position and
// size in units of a 700 x 220 design, scaled by their width / designWidth.
constexpr int designWidth = 700;
constexpr int designHeight = 220;

extern const juce::Colour darkGreyColour;      // 0xFF1D1D1D
extern const juce::Colour darkGreyFadedColour; // 0x9B1D1D1D
extern const juce::Colour slateBlueColour;     // 0xFF7F939C

// Builds a new typeface from one of the embedded typeface streams
// (dinCondBlackData, dinCondMediumData): the stream reads the constant bytes in
// place, without a copy.
juce::Typeface::Ptr loadEmbeddedTypeface(const void* data, std::size_t size);

// The two pale bands of the editor and the about splash, in white at alpha 25:
// one across the top from 5s to 45s, and the same moved down by height - 35s,
// which runs 10s past the bottom edge. s is the drawing scale, width / designWidth.
void drawPaleBands(juce::Graphics& g, float width, float height, float s);

// The title words "STONEMARCH", "2", "AUDIO" and "VELMORA" in the top band at
// scale s, each shown as its first `characters` characters (whole by default).
void drawTitleWords(juce::Graphics& g, float s, const juce::Typeface::Ptr& titleTypeface,
                    const juce::Typeface::Ptr& labelTypeface, int characters = std::numeric_limits<int>::max());
