/*
 * Resizes in two passes: each incoming row is resized horizontally into a ring of rows, and
 * finished output rows are blended vertically from that ring. Both passes take their positions and
 * weights from tables worked out once at construction, one per axis. The received and emitted row
 * counters drive the flow, so one pushed row may finish no output row, one or several. RGBA is
 * premultiplied on entry and turned back to straight alpha as each output row is written.
 */
#include "platform/media/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sprout::platform {

namespace {

constexpr std::int32_t kWeightOne = 1 << RowResampler::kWeightBits;

// Adding half of one before the shift rounds to nearest. The weights of a sample add up to 16384,
// so the accumulator peaks near 255 * 16384 = 4177920, well inside 32 bits.
inline std::uint8_t toSample(std::int32_t accumulated)
{
    const std::int32_t value = (accumulated + kWeightOne / 2) >> RowResampler::kWeightBits;
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

template <int Channels>
void resampleAcross(const RowResampler::Taps& taps, int targetWidth, const std::uint8_t* source, std::uint8_t* target)
{
    for (int x = 0; x < targetWidth; ++x) {
        const std::int32_t* weights = &taps.weights[taps.offset[x]];
        const std::uint8_t* px = source + static_cast<std::size_t>(taps.first[x]) * Channels;
        std::int32_t acc[Channels] = {};
        const int count = taps.count[x];
        for (int k = 0; k < count; ++k, px += Channels)
            for (int c = 0; c < Channels; ++c)
                acc[c] += weights[k] * px[c];
        for (int c = 0; c < Channels; ++c)
            target[c] = toSample(acc[c]);
        target += Channels;
    }
}

// Adding 127 before dividing by 255 rounds to nearest: colour 200 at alpha 128 is 25727 / 255,
// stored as 100.
void premultiply(const std::uint8_t* rgba, std::uint8_t* out, int pixels)
{
    for (int i = 0; i < pixels; ++i, rgba += 4, out += 4) {
        const unsigned a = rgba[3];
        out[0] = static_cast<std::uint8_t>((rgba[0] * a + 127) / 255);
        out[1] = static_cast<std::uint8_t>((rgba[1] * a + 127) / 255);
        out[2] = static_cast<std::uint8_t>((rgba[2] * a + 127) / 255);
        out[3] = static_cast<std::uint8_t>(a);
    }
}

void unpremultiply(std::uint8_t* rgba, int pixels)
{
    for (int i = 0; i < pixels; ++i, rgba += 4) {
        const unsigned a = rgba[3];
        // Alpha 0 gives black rather than a division by zero. Eight-bit rounding is not fully
        // undone: 100 at alpha 128 comes back as 199 where 200 went in.
        for (int c = 0; c < 3; ++c)
            rgba[c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (rgba[c] * 255u + a / 2) / a));
    }
}

}

RowResampler::Taps RowResampler::computeTaps(int sourceLength, int targetLength)
{
    Taps taps;
    taps.first.reserve(targetLength);
    taps.count.reserve(targetLength);
    taps.offset.reserve(targetLength);
    std::vector<double> raw;
    const double ratio = static_cast<double>(sourceLength) / targetLength;
    for (int i = 0; i < targetLength; ++i) {
        raw.clear();
        int first = 0;
        if (targetLength < sourceLength) {
            // Each output sample is the average of the input span it covers.
            const double begin = i * ratio;
            const double end = (i + 1) * ratio;
            first = static_cast<int>(std::floor(begin));
            // ceil(end) - 1 leaves out a pixel the span only touches at its edge, and the min
            // keeps floating-point error from reading past the input. For 3 to 2, output 0 covers
            // 0 to 1.5: pixels 0 and 1 with raw weights 1 and 0.5.
            const int last = std::min(sourceLength - 1, static_cast<int>(std::ceil(end)) - 1);
            for (int j = first; j <= last; ++j)
                raw.push_back(std::max(0.0, std::min<double>(j + 1, end) - std::max<double>(j, begin)));
        } else {
            // Enlarging (or keeping): linear between the two nearest centres.
            const double centre = std::clamp((i + 0.5) * ratio - 0.5, 0.0, sourceLength - 1.0);
            first = std::min(static_cast<int>(std::floor(centre)), sourceLength - 1);
            const double fraction = centre - first;
            raw.push_back(1.0 - fraction);
            // A zero second tap is dropped, so equal lengths give one tap per sample and the
            // vertical pass can copy rows.
            if (first + 1 < sourceLength && fraction > 0)
                raw.push_back(fraction);
        }
        double total = 0;
        for (double w : raw)
            total += w;
        taps.first.push_back(first);
        taps.count.push_back(static_cast<int>(raw.size()));
        taps.offset.push_back(static_cast<int>(taps.weights.size()));
        taps.maxCount = std::max(taps.maxCount, static_cast<int>(raw.size()));
        std::int32_t sum = 0;
        std::size_t largest = taps.weights.size();
        for (double w : raw) {
            const auto fixed = static_cast<std::int32_t>(std::lround(w / total * kWeightOne));
            // The size test makes this sample's first tap the largest before weights[largest]
            // exists to be read. With three equal taps each rounds to 5461, and the missing 1 goes
            // to the first.
            if (taps.weights.size() == largest || fixed > taps.weights[largest])
                largest = taps.weights.size();
            taps.weights.push_back(fixed);
            sum += fixed;
        }
        // Rounding leftovers go to the heaviest tap so flat areas stay flat.
        taps.weights[largest] += kWeightOne - sum;
    }
    return taps;
}

RowResampler::RowResampler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, int channels,
                           std::span<std::uint8_t> target)
    : m_sourceWidth(sourceWidth)
    , m_sourceHeight(sourceHeight)
    , m_targetWidth(targetWidth)
    , m_targetHeight(targetHeight)
    , m_channels(channels)
    , m_target(target)
    , m_across(computeTaps(sourceWidth, targetWidth))
    , m_down(computeTaps(sourceHeight, targetHeight))
{
    const std::size_t rowBytes = static_cast<std::size_t>(targetWidth) * channels;
    // As many rows as the widest vertical tap needs are enough, because an output row is emitted
    // as soon as its last source row arrives.
    m_ring.resize(rowBytes * m_down.maxCount);
    m_sums.resize(rowBytes);
    if (channels == 4)
        m_premultiplied.resize(static_cast<std::size_t>(sourceWidth) * 4);
}

void RowResampler::resampleRow(const std::uint8_t* source, std::uint8_t* target) const
{
    if (m_sourceWidth == m_targetWidth)
        std::memcpy(target, source, static_cast<std::size_t>(m_targetWidth) * m_channels);
    else if (m_channels == 4)
        resampleAcross<4>(m_across, m_targetWidth, source, target);
    else
        resampleAcross<3>(m_across, m_targetWidth, source, target);
}

void RowResampler::pushRow(const std::uint8_t* row)
{
    // Rows beyond the source height are ignored.
    if (m_received >= m_sourceHeight)
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(m_targetWidth) * m_channels;
    // Going from 3 rows to 2, the ring holds two: row 2 overwrites row 0, which output 0 has
    // already used.
    std::uint8_t* slot = m_ring.data() + (m_received % m_down.maxCount) * rowBytes;
    if (m_channels == 4) {
        premultiply(row, m_premultiplied.data(), m_sourceWidth);
        row = m_premultiplied.data();
    }
    resampleRow(row, slot);
    // Counted before emitting, since emitReadyRows compares against the number of rows received.
    ++m_received;
    emitReadyRows();
}

void RowResampler::emitReadyRows()
{
    const std::size_t rowBytes = static_cast<std::size_t>(m_targetWidth) * m_channels;
    while (m_emitted < m_targetHeight) {
        const int first = m_down.first[m_emitted];
        const int count = m_down.count[m_emitted];
        // Later output rows never need earlier source rows than this one, so the first that must
        // wait ends the loop.
        if (first + count > m_received)
            return;
        const std::int32_t* weights = &m_down.weights[m_down.offset[m_emitted]];
        std::uint8_t* out = m_target.data() + static_cast<std::size_t>(m_emitted) * rowBytes;
        if (count == 1) {
            // A weight of exactly one: the row itself.
            std::memcpy(out, m_ring.data() + (first % m_down.maxCount) * rowBytes, rowBytes);
        } else {
            std::int32_t* sums = m_sums.data();
            std::fill(m_sums.begin(), m_sums.end(), 0);
            for (int k = 0; k < count; ++k) {
                const std::uint8_t* row = m_ring.data() + ((first + k) % m_down.maxCount) * rowBytes;
                const std::int32_t w = weights[k];
                for (std::size_t i = 0; i < rowBytes; ++i)
                    sums[i] += w * row[i];
            }
            for (std::size_t i = 0; i < rowBytes; ++i)
                out[i] = toSample(sums[i]);
        }
        if (m_channels == 4)
            unpremultiply(out, m_targetWidth);
        ++m_emitted;
    }
}

}
