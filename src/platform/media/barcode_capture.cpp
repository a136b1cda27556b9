// Finds barcodes in pictures handed over as camera frames. A running session passes each frame to
// its outputs in turn; an output crops it to its rectangle of interest, lets zxing read it, and
// reports a hit both to its delegate and to the caller. At most one code is reported per output
// and frame. The macro has to be defined before the zxing header is included, since it makes the
// result's text a UTF-8 std::string.
#define ZX_USE_UTF8 1
#include "platform/media/barcode_capture.h"

#include "platform/foundation/settings.h"
#include "platform/media/image_codec.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <utility>

namespace sprout::platform {

namespace {

// Read in both directions: from wanted type names to zxing formats, and from a decoded format back
// to its name.
const std::pair<const char*, ZXing::BarcodeFormat> kBarcodeFormats[] = {
    { AVMetadataObjectTypeEAN13Code, ZXing::BarcodeFormat::EAN13 },
    { AVMetadataObjectTypeEAN8Code, ZXing::BarcodeFormat::EAN8 },
    { AVMetadataObjectTypeUPCECode, ZXing::BarcodeFormat::UPCE },
    { AVMetadataObjectTypeCode128Code, ZXing::BarcodeFormat::Code128 },
    { AVMetadataObjectTypeCode39Code, ZXing::BarcodeFormat::Code39 },
    { AVMetadataObjectTypeQRCode, ZXing::BarcodeFormat::QRCode },
    { AVMetadataObjectTypePDF417Code, ZXing::BarcodeFormat::PDF417 },
    { AVMetadataObjectTypeAztecCode, ZXing::BarcodeFormat::Aztec },
};

const char* barcodeTypeName(ZXing::BarcodeFormat format)
{
    for (const auto& [name, known] : kBarcodeFormats)
        if (known == format)
            return name;
    return nullptr;
}

}

std::vector<std::string> AVCaptureMetadataOutput::availableMetadataObjectTypes()
{
    std::vector<std::string> types;
    for (const auto& entry : kBarcodeFormats)
        types.emplace_back(entry.first);
    return types;
}

std::vector<AVMetadataMachineReadableCodeObject> AVCaptureMetadataOutput::processFrame(const Image& frame)
{
    std::vector<AVMetadataMachineReadableCodeObject> found;
    ZXing::BarcodeFormats formats;
    // Wanted names that are not in the table are dropped without a word. The test for an empty set
    // below matters because zxing takes "no formats" to mean every format.
    for (const auto& [name, format] : kBarcodeFormats)
        if (std::find(m_types.begin(), m_types.end(), name) != m_types.end())
            formats |= format;
    if (frame.isEmpty() || formats.empty())
        return found;
    // Turned upright first, so the rectangle of interest and the reported bounds refer to the
    // picture as shown.
    Image upright = frame.upright();
    // Only the rectangle of interest is read, as the camera does.
    auto clampUnit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    // Both edges are clamped, so a rectangle reaching past the frame is cut off. With x 0.25 and
    // width 0.5 on a 640 pixel frame, left is 160 and right is 480.
    int left = static_cast<int>(clampUnit(m_rectOfInterest.x) * upright.width());
    int top = static_cast<int>(clampUnit(m_rectOfInterest.y) * upright.height());
    int right = static_cast<int>(clampUnit(m_rectOfInterest.x + m_rectOfInterest.width) * upright.width());
    int bottom = static_cast<int>(clampUnit(m_rectOfInterest.y + m_rectOfInterest.height) * upright.height());
    if (right - left < 1 || bottom - top < 1)
        return found;
    // RGBX makes zxing skip the fourth byte, so alpha plays no part in the reading.
    auto format = upright.hasAlpha() ? ZXing::ImageFormat::RGBX : ZXing::ImageFormat::RGB;
    int channels = upright.channels();
    const std::uint8_t* origin = upright.pixels().data() + static_cast<size_t>(top) * upright.rowBytes() +
        static_cast<size_t>(left * channels);
    // The view copies nothing: it starts at the crop's first pixel and steps by the full row size,
    // so upright must outlive the read.
    ZXing::ImageView view(origin, right - left, bottom - top, format, static_cast<int>(upright.rowBytes()));
    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    hints.setTryHarder(true);
    ZXing::Result result = ZXing::ReadBarcode(view, hints);
    const char* type = barcodeTypeName(result.format());
    if (!result.isValid() || !type)
        return found;
    // Bounds of the code in the whole frame's unit square.
    int minX = right, minY = bottom, maxX = left, maxY = top;
    const auto& position = result.position();
    // Corners are relative to the crop, so left and top are added back. With left 160, a corner at
    // 40 lies at 200, or 0.3125 of a 640 pixel frame. The limits start at the opposite edges so
    // that the corners pull them in.
    for (int i = 0; i < 4; ++i) {
        minX = std::min(minX, left + position[i].x);
        maxX = std::max(maxX, left + position[i].x);
        minY = std::min(minY, top + position[i].y);
        maxY = std::max(maxY, top + position[i].y);
    }
    double w = upright.width();
    double h = upright.height();
    found.push_back({ type, result.text(), { minX / w, minY / h, (maxX - minX) / w, (maxY - minY) / h } });
    // Called before this method returns; a delegate that has since been destroyed is skipped.
    if (auto delegate = m_delegate.lock())
        delegate->captureOutputDidOutputMetadataObjects(*this, found);
    return found;
}

namespace {
// Weak, so being current does not keep a session alive; current() gives null once its owners let
// go.
std::weak_ptr<AVCaptureSession> s_currentSession;
}

void AVCaptureSession::setCurrent(std::weak_ptr<AVCaptureSession> session) { s_currentSession = std::move(session); }

std::shared_ptr<AVCaptureSession> AVCaptureSession::current() { return s_currentSession.lock(); }

bool AVCaptureSession::cameraAvailable()
{
    std::string value = Settings::shared().value("cameraAvailable", "");
    return value == "1" || value == "true" || value == "YES";
}

std::vector<AVMetadataMachineReadableCodeObject> AVCaptureSession::deliverFrame(const Image& frame)
{
    std::vector<AVMetadataMachineReadableCodeObject> all;
    if (!m_running)
        return all;
    // Results are joined in output order without removing duplicates: two outputs reading the same
    // code give two entries.
    for (const auto& output : m_outputs) {
        auto found = output->processFrame(frame);
        all.insert(all.end(), found.begin(), found.end());
    }
    return all;
}

std::vector<AVMetadataMachineReadableCodeObject> AVCaptureSession::deliverFrameFromFile(const std::filesystem::path& path)
{
    // The file is decoded before the running check in deliverFrame, and a failed decode looks the
    // same to the caller as a frame without codes.
    auto decoded = decodeImageFromFile(path);
    if (!decoded)
        return {};
    return deliverFrame(decoded.value());
}

}
