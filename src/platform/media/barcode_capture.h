#pragma once

#include "platform/media/image.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sprout::platform {

inline constexpr const char* AVCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";

// Machine-readable code types, as the platform names them.
inline constexpr const char* AVMetadataObjectTypeEAN13Code = "org.gs1.EAN-13";
inline constexpr const char* AVMetadataObjectTypeEAN8Code = "org.gs1.EAN-8";
inline constexpr const char* AVMetadataObjectTypeUPCECode = "org.gs1.UPC-E";
inline constexpr const char* AVMetadataObjectTypeCode128Code = "org.iso.Code128";
inline constexpr const char* AVMetadataObjectTypeCode39Code = "org.iso.Code39";
inline constexpr const char* AVMetadataObjectTypeQRCode = "org.iso.QRCode";
inline constexpr const char* AVMetadataObjectTypePDF417Code = "org.iso.PDF417";
inline constexpr const char* AVMetadataObjectTypeAztecCode = "org.iso.Aztec";

// A rectangle in the unit square of a frame (0...1 both ways).
struct CaptureRect {
    double x { 0 };
    double y { 0 };
    double width { 1 };
    double height { 1 };
};

// A code found in a frame: its type, its text and where it lay (in the
// unit square of the frame).
struct AVMetadataMachineReadableCodeObject {
    std::string type;
    std::string stringValue;
    CaptureRect bounds;
};

class AVCaptureMetadataOutput;

class AVCaptureMetadataOutputObjectsDelegate {
public:
    virtual ~AVCaptureMetadataOutputObjectsDelegate() = default;
    // Called on the main thread for each frame in which codes were found.
    virtual void captureOutputDidOutputMetadataObjects(AVCaptureMetadataOutput&,
                                                       const std::vector<AVMetadataMachineReadableCodeObject>&)
    {
    }
};

// Looks for codes of the wanted types inside the rectangle of interest.
class AVCaptureMetadataOutput {
public:
    void setDelegate(std::weak_ptr<AVCaptureMetadataOutputObjectsDelegate> delegate) { m_delegate = std::move(delegate); }
    // Every type this machine can read.
    static std::vector<std::string> availableMetadataObjectTypes();
    const std::vector<std::string>& metadataObjectTypes() const { return m_types; }
    void setMetadataObjectTypes(std::vector<std::string> types) { m_types = std::move(types); }
    const CaptureRect& rectOfInterest() const { return m_rectOfInterest; }
    void setRectOfInterest(const CaptureRect& rect) { m_rectOfInterest = rect; }

    // Decodes one frame with zxing-cpp; the codes found (also sent to the
    // delegate when any).
    std::vector<AVMetadataMachineReadableCodeObject> processFrame(const Image& frame);

private:
    std::weak_ptr<AVCaptureMetadataOutputObjectsDelegate> m_delegate;
    std::vector<std::string> m_types;
    CaptureRect m_rectOfInterest;
};

// A capture session whose camera is a source of picture files: tests and
// the terminal hand it frames (deliverFrame / deliverFrameFromFile) while it
// runs; frames given while it is stopped are ignored. Main thread.
class AVCaptureSession {
public:
    // Whether this machine has a camera: the setting "cameraAvailable"
    // ("1"/"true"), no otherwise.
    static bool cameraAvailable();

    const std::string& sessionPreset() const { return m_preset; }
    void setSessionPreset(std::string preset) { m_preset = std::move(preset); }
    void addOutput(std::shared_ptr<AVCaptureMetadataOutput> output) { m_outputs.push_back(std::move(output)); }

    // The session a stand-in camera (the terminal's scan command) hands its
    // frames to: the one last made current and still alive. Main thread.
    static void setCurrent(std::weak_ptr<AVCaptureSession> session);
    static std::shared_ptr<AVCaptureSession> current();

    void startRunning() { m_running = true; }
    void stopRunning() { m_running = false; }
    bool isRunning() const { return m_running; }

    // Every output reads the frame; the codes found by all of them.
    std::vector<AVMetadataMachineReadableCodeObject> deliverFrame(const Image& frame);
    // The same with a picture file (JPEG or PNG); nothing when it does not
    // decode.
    std::vector<AVMetadataMachineReadableCodeObject> deliverFrameFromFile(const std::filesystem::path& path);

private:
    std::string m_preset { AVCaptureSessionPresetHigh };
    std::vector<std::shared_ptr<AVCaptureMetadataOutput>> m_outputs;
    bool m_running { false };
};

}
