#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

// The editor's fixed look: the background shader, the title words and the three
// house colours. Built once when the library loads and never changed after, so
// any thread (the message thread, the OpenGL render thread) may read them.

// GLSL for the legacy fragment stage: a static grey vignette over the editor.
// Uniforms: "time" (float), "mouse" (vec2), "resolution" (vec2). No #version
// line: JUCE prefixes what the context needs.
extern const juce::String fragmentShaderCode;

// "STONEMARCH", "2", "AUDIO", "VELMORA", "VERSION: " (the last ends with a blank).
extern const juce::String titleWords[5];

extern const juce::Colour darkGreyColour;      // 0xFF1D1D1D
extern const juce::Colour darkGreyFadedColour; // 0x9B1D1D1D
extern const juce::Colour slateBlueColour;     // 0xFF7F939C

// Builds a new typeface from one of the embedded typeface streams
// (dinCondBlackData, dinCondMediumData): the stream reads the constant bytes in
// place, without a copy.
juce::Typeface::Ptr loadEmbeddedTypeface (const void* data, std::size_t size);
