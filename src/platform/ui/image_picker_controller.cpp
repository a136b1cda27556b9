/*
 * Turns a camera shot, a library item or a file into the info a delegate receives. A file is
 * wrapped as an asset and takes the asset's path; from there, videos are handed over by URL
 * without decoding, while pictures, like camera shots, are decoded and go through
 * finishWithPicture. The delegate is held weakly and locked at each hand-over, so a result is
 * dropped quietly when it is gone.
 */
#include "platform/ui/image_picker_controller.h"

#include "platform/foundation/settings.h"
#include "platform/media/barcode_capture.h"
#include "platform/media/image_codec.h"

#include <algorithm>

namespace sprout::platform {

namespace {

constexpr int kPickerCameraWidth = 1280;
constexpr int kPickerCameraHeight = 960;

// The centred square the editing frame shows, as the picker crops it.
Image pickerCenterSquare(const Image& picture)
{
    // For 1280 by 960 the side is 960, left is 160 and top is 0. An odd remainder rounds down,
    // towards the left or top.
    int side = std::min(picture.width(), picture.height());
    int left = (picture.width() - side) / 2;
    int top = (picture.height() - side) / 2;
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(side) * side * picture.channels());
    for (int y = 0; y < side; ++y) {
        // Rows lie rowBytes apart, so the offset uses that stride while only the square's own
        // bytes are copied. The result is packed without gaps.
        auto row = picture.pixels().subspan(static_cast<size_t>(top + y) * picture.rowBytes() +
                                                static_cast<size_t>(left) * picture.channels(),
                                            static_cast<size_t>(side) * picture.channels());
        pixels.insert(pixels.end(), row.begin(), row.end());
    }
    // No orientation is passed on, so the input must already be upright.
    return Image(side, side, picture.format(), std::move(pixels), picture.scale());
}

}

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType type)
{
    // Only the camera can be unavailable; the other sources always count as present.
    return type != UIImagePickerControllerSourceType::Camera || AVCaptureSession::cameraAvailable();
}

bool UIImagePickerController::takePicture()
{
    if (m_sourceType != UIImagePickerControllerSourceType::Camera || !isSourceTypeAvailable(m_sourceType))
        return false;
    // Read at every shot, so a changed setting applies to the next one.
    std::string input = Settings::shared().value("cameraInputFile", "");
    if (input.empty())
        return finishWithPicture(Image::filled(kPickerCameraWidth, kPickerCameraHeight, PixelFormat::Rgb8,
                                               { 128, 128, 128, 255 }),
                                 {});
    auto decoded = decodeImageFromFile(input);
    // A file that is set but does not decode gives false and no call to the delegate; the grey
    // picture does not step in.
    return decoded && finishWithPicture(std::move(decoded).value(), {});
}

bool UIImagePickerController::pickAsset(const ALAsset& asset)
{
    // Only an asset backed by a file can be picked; any other representation gives false.
    auto file = std::dynamic_pointer_cast<FileAssetRepresentation>(asset.defaultRepresentation());
    if (!file)
        return false;
    if (asset.properties().type == ALAssetTypeVideo) {
        UIImagePickerInfo info;
        info.mediaType = kUTTypeMovie;
        info.mediaURL = "file://" + file->path().string();
        info.referenceURL = asset.properties().assetURL;
        if (auto delegate = m_delegate.lock())
            delegate->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
        return true;
    }
    auto decoded = decodeImageFromFile(file->path());
    return decoded && finishWithPicture(std::move(decoded).value(), asset.properties().assetURL);
}

bool UIImagePickerController::pickFile(const std::filesystem::path& path)
{
    auto asset = ALAsset(std::make_shared<FileAssetRepresentation>(path),
                         { ALAssetsLibrary().videoAtPathIsCompatibleWithSavedPhotosAlbum(path) ? ALAssetTypeVideo
                                                                                               : ALAssetTypePhoto,
                           ALAssetsLibrary::assetURLForFile(path), 0, 0, path.filename().string() });
    // The asset lives only for this call; its URL reaches the delegate as referenceURL.
    return pickAsset(asset);
}

void UIImagePickerController::cancel()
{
    if (auto delegate = m_delegate.lock())
        delegate->imagePickerControllerDidCancel(*this);
}

bool UIImagePickerController::finishWithPicture(Image picture, std::string referenceURL)
{
    // An empty picture is refused before the delegate hears of anything.
    if (picture.isEmpty())
        return false;
    UIImagePickerInfo info;
    info.referenceURL = std::move(referenceURL);
    // The original keeps its orientation; the edited one is cut from the
    // upright picture.
    if (m_allowsEditing)
        info.editedImage = UIImage::imageWithImage(pickerCenterSquare(picture.upright()));
    // Must come after the crop, since the picture is moved from here.
    info.originalImage = UIImage::imageWithImage(std::move(picture));
    // The info is a local passed by reference, so a delegate copies what it wants to keep. The
    // result is true even when no delegate is left.
    if (auto delegate = m_delegate.lock())
        delegate->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
    return true;
}

}
