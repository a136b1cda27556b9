#pragma once

// Used by Image and the JPEG decoder only.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sprout::platform {

// Resizes a picture whose rows arrive one at a time, top to bottom, so a
// decoder can shrink while it decodes and the full-size picture never has to
// exist in memory. Shrinking averages the covered area; enlarging
// interpolates linearly. RGBA is averaged premultiplied, so invisible pixels
// lend no colour. Output rows are written into the target as soon as the
// source rows they need have arrived.
class RowResampler {
public:
    // target must hold targetWidth * targetHeight * channels bytes and
    // outlive the resampler; channels is 3 (RGB) or 4 (RGBA).
    RowResampler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, int channels,
                 std::span<std::uint8_t> target);

    RowResampler(const RowResampler&) = delete;
    RowResampler& operator=(const RowResampler&) = delete;

    // The next source row (sourceWidth * channels bytes).
    void pushRow(const std::uint8_t* row);
    bool isComplete() const { return m_emitted == m_targetHeight; }

    // For each output sample along one axis, the first input sample it reads
    // and fixed-point weights that add up to exactly 1 << kWeightBits.
    struct Taps {
        std::vector<int> first;
        std::vector<int> count;
        std::vector<int> offset;
        std::vector<std::int32_t> weights;
        int maxCount { 1 };
    };
    static constexpr int kWeightBits = 14;
    static Taps computeTaps(int sourceLength, int targetLength);

private:
    void resampleRow(const std::uint8_t* source, std::uint8_t* target) const;
    void emitReadyRows();

    int m_sourceWidth;
    int m_sourceHeight;
    int m_targetWidth;
    int m_targetHeight;
    int m_channels;
    std::span<std::uint8_t> m_target;
    Taps m_across;
    Taps m_down;
    // The last few source rows, already resized across, in a ring.
    std::vector<std::uint8_t> m_ring;
    std::vector<std::uint8_t> m_premultiplied;
    std::vector<std::int32_t> m_sums;
    int m_received { 0 };
    int m_emitted { 0 };
};

}
