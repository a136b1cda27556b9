/*
 * Checks barcode capture, the pasteboard, text messages, device sensors, remote control events and
 * now playing details without phone hardware. Frames are drawn or read from a file, and the sensor
 * and the ability to send texts are switched on by the tests themselves. Delegates, an observer
 * and a callback append what they receive to vectors, so the order and number of events are
 * checked along with their values. Several of the services are shared by the whole process, so
 * tests clear them, count from a starting value or detach their callbacks at the end.
 */
#include "platform/media/barcode_capture.h"
#include "platform/media/image_codec.h"
#include "platform/media/now_playing.h"
#include "platform/ui/device_sensors.h"
#include "platform/ui/message_compose.h"
#include "platform/ui/pasteboard.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sprout {
namespace {

// A white picture with the code drawn by zxing-cpp's writer at (left, top).
Image phoneBarcodePicture(ZXing::BarcodeFormat format, const std::string& text, int width, int height, int left, int top,
                          int codeWidth, int codeHeight)
{
    // The margin is the blank border a reader needs around the bars. The loops go by the size of
    // the matrix that comes back, not by the size asked for, and the caller chooses left and top
    // so that it fits in the picture.
    auto matrix = ZXing::MultiFormatWriter(format).setMargin(10).encode(text, codeWidth, codeHeight);
    Image picture = Image::filled(width, height, platform::PixelFormat::Rgb8, { 255, 255, 255, 255 });
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            if (matrix.get(x, y))
                picture.setPixel(left + x, top + y, { 0, 0, 0, 255 });
    return picture;
}

// Joins type and text into one string per code, so a single comparison covers both as well as how
// often the delegate was called.
struct BarcodeWatcher final : platform::AVCaptureMetadataOutputObjectsDelegate {
    void captureOutputDidOutputMetadataObjects(platform::AVCaptureMetadataOutput&,
                                               const std::vector<platform::AVMetadataMachineReadableCodeObject>& codes) override
    {
        for (const auto& code : codes)
            seen.push_back(code.type + " " + code.stringValue);
    }
    std::vector<std::string> seen;
};

TEST(BarcodeCaptureTest, ReadsAnEan13FromAGeneratedPictureFileInsideTheRectOfInterest)
{
    // An ISBN as EAN-13 in the lower half of a 600 x 400 frame, saved as the
    // camera would hand it over.
    Image frame = phoneBarcodePicture(ZXing::BarcodeFormat::EAN13, "9787302147510", 600, 400, 150, 220, 300, 150);
    // PNG is lossless, so the edges of the bars reach the reader as drawn.
    auto path = platform::dataHome() / "frame.png";
    auto png = platform::encodePng(frame).value();
    ASSERT_TRUE(platform::writeFileAtomically(path, { reinterpret_cast<const char*>(png.data()), png.size() }));

    platform::AVCaptureSession session;
    auto output = std::make_shared<platform::AVCaptureMetadataOutput>();
    auto watcher = std::make_shared<BarcodeWatcher>();
    output->setDelegate(watcher);
    // QR is wanted as well although none is drawn, so the type in the result shows what was
    // recognised.
    output->setMetadataObjectTypes({ platform::AVMetadataObjectTypeEAN13Code, platform::AVMetadataObjectTypeQRCode });
    session.addOutput(output);

    // Frames before the session runs are not looked at.
    EXPECT_TRUE(session.deliverFrameFromFile(path).empty());
    session.startRunning();
    auto codes = session.deliverFrameFromFile(path);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].type, platform::AVMetadataObjectTypeEAN13Code);
    EXPECT_EQ(codes[0].stringValue, "9787302147510");
    // Bounds are fractions of the frame. The code is drawn from row 220 in a height of 400, so it
    // starts at about 0.55, and its middle is near column 300 of 600, which is 0.5.
    EXPECT_GT(codes[0].bounds.y, 0.5);
    EXPECT_NEAR(codes[0].bounds.x + codes[0].bounds.width / 2, 0.5, 0.1);
    // Exactly one entry: the frame delivered before startRunning did not reach the delegate
    // either.
    EXPECT_EQ(watcher->seen, std::vector<std::string> { "org.gs1.EAN-13 9787302147510" });

    struct Case {
        const char* name;
        platform::CaptureRect rect;
        std::vector<std::string> types;
        size_t found;
    };
    // Rectangles are x, y, width and height as fractions of the frame. The upper half ends at row
    // 200, above the code's first row at 220, so nothing is found there, while the lower half
    // holds the whole code. A rectangle without area finds nothing even though it lies inside the
    // frame.
    const Case cases[] = {
        { "upper half only", { 0, 0, 1, 0.5 }, { platform::AVMetadataObjectTypeEAN13Code }, 0 },
        { "lower half", { 0, 0.5, 1, 0.5 }, { platform::AVMetadataObjectTypeEAN13Code }, 1 },
        { "other types wanted", { 0, 0, 1, 1 }, { platform::AVMetadataObjectTypeQRCode }, 0 },
        { "empty rectangle", { 0.5, 0.5, 0, 0 }, { platform::AVMetadataObjectTypeEAN13Code }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The session keeps running while the output is changed, so a new rectangle or list of
        // types has to count from the very next frame.
        output->setRectOfInterest(c.rect);
        output->setMetadataObjectTypes(c.types);
        EXPECT_EQ(session.deliverFrame(frame).size(), c.found);
    }

    session.stopRunning();
    // The session is stopped and the file does not exist; the answer is an empty list, not an
    // exception.
    EXPECT_TRUE(session.deliverFrameFromFile(platform::dataHome() / "missing.png").empty());
}

TEST(PasteboardTest, TheLastCopyReplacesWhatWasThere)
{
    auto& pasteboard = platform::UIPasteboard::generalPasteboard();
    // The pasteboard belongs to the whole process, so the count is compared with its value at the
    // start and not with zero.
    long before = pasteboard.changeCount();
    pasteboard.setString("邀请码 8848");
    EXPECT_EQ(pasteboard.string(), "邀请码 8848");
    pasteboard.setImage(platform::UIImage::imageWithImage(Image::filled(2, 2, platform::PixelFormat::Rgb8, {})));
    // An image replaces the text altogether, so there is no string left, not even an empty one.
    EXPECT_EQ(pasteboard.string(), std::nullopt);
    EXPECT_TRUE(pasteboard.image());
    pasteboard.setStrings({ "a", "b" });
    EXPECT_FALSE(pasteboard.image());
    // With several strings on the pasteboard, string() gives the first.
    EXPECT_EQ(pasteboard.string(), "a");
    // Three copies make three changes: setting two strings at once counts once, and reading counts
    // nothing.
    EXPECT_EQ(pasteboard.changeCount(), before + 3);
}

// Keeps the results in the order they arrive, one for each send or cancel.
struct ComposeWatcher final : platform::MFMessageComposeViewControllerDelegate {
    void messageComposeViewControllerDidFinishWithResult(platform::MFMessageComposeViewController&,
                                                         platform::MessageComposeResult result) override
    {
        results.push_back(result);
    }
    std::vector<platform::MessageComposeResult> results;
};

TEST(MessageComposeTest, SendsOnlyWhereTextsCanBeSentAndRecordsWhatWasSent)
{
    // What an earlier test sent stays on the process's record.
    platform::MFMessageComposeViewController::clearSentMessages();
    auto composer = std::make_shared<platform::MFMessageComposeViewController>();
    auto watcher = std::make_shared<ComposeWatcher>();
    composer->setMessageComposeDelegate(watcher);
    composer->setRecipients({ "13800138000" });
    composer->setBody("您好，邀请您加入班级");

    EXPECT_FALSE(platform::MFMessageComposeViewController::canSendText());
    // Sending while texts are not available still reports to the delegate, as Failed.
    composer->send();
    // The same composer succeeds after this, so the setting is looked up at the time of sending
    // and not when the composer is made.
    platform::Settings::shared().set("canSendText", "1");
    composer->send();
    composer->cancel();
    EXPECT_EQ(watcher->results,
              (std::vector<MessageComposeResult> { MessageComposeResult::Failed, MessageComposeResult::Sent,
                                                   MessageComposeResult::Cancelled }));
    auto sent = platform::MFMessageComposeViewController::sentMessages();
    // Two sends but one record: the failed one left no trace, and neither did the cancel.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].recipients, std::vector<std::string> { "13800138000" });
    EXPECT_EQ(sent[0].body, "您好，邀请您加入班级");
}

TEST(DeviceSensorsTest, ProximityNeedsASensorAndOrientationPostsOnlyWhenAskedFor)
{
    auto& sensors = platform::DeviceSensors::shared();
    // The sensors are one shared object, so state from an earlier test has to go first.
    sensors.resetForTesting();
    std::vector<std::string> posted;
    int owner = 0;
    // The address of owner identifies this observer when it is removed. The handler keeps only
    // names that begin with UIDevice, so other notifications do not upset the exact list compared
    // below.
    platform::NotificationCenter::defaultCenter().addObserver(&owner, "", [&](const platform::Notification& n) {
        if (n.name.starts_with("UIDevice"))
            posted.push_back(n.name);
    });

    // No sensor: monitoring stays off and nothing is posted.
    sensors.setProximityMonitoringEnabled(true);
    EXPECT_FALSE(sensors.isProximityMonitoringEnabled());
    sensors.setProximityState(true);
    EXPECT_FALSE(sensors.proximityState());

    sensors.setHasProximitySensorForTesting(true);
    // The earlier request was refused and not remembered, so monitoring has to be asked for again
    // now that there is a sensor.
    sensors.setProximityMonitoringEnabled(true);
    sensors.setProximityState(true);
    sensors.setProximityState(true);  // no change, no post
    EXPECT_TRUE(sensors.proximityState());
    // Switching monitoring off clears the state without a notification, which is why the list
    // below holds a single proximity entry.
    sensors.setProximityMonitoringEnabled(false);
    EXPECT_FALSE(sensors.proximityState());

    sensors.setOrientation(platform::UIDeviceOrientation::LandscapeLeft);  // not generating
    sensors.beginGeneratingDeviceOrientationNotifications();
    sensors.setOrientation(platform::UIDeviceOrientation::Portrait);
    sensors.endGeneratingDeviceOrientationNotifications();
    sensors.setOrientation(platform::UIDeviceOrientation::FaceUp);
    // The orientation is recorded even outside the begin and end pair; only the notification
    // depends on it. Of the three changes, Portrait alone is posted.
    EXPECT_EQ(sensors.orientation(), platform::UIDeviceOrientation::FaceUp);
    EXPECT_EQ(posted, (std::vector<std::string> { platform::UIDeviceProximityStateDidChangeNotification,
                                                  platform::UIDeviceOrientationDidChangeNotification }));
    // The handler refers to the local vector, so it must be removed before the test returns.
    platform::NotificationCenter::defaultCenter().removeObserver(&owner);
}

TEST(RemoteControlTest, EventsReachTheResponderOnlyWhileReceiving)
{
    auto& events = platform::RemoteControlEvents::shared();
    std::vector<platform::UIEventSubtype> got;
    events.onRemoteControlEvent = [&](platform::UIEventSubtype subtype) { got.push_back(subtype); };
    // send() reports whether the event was delivered. Having a handler set is not enough before
    // receiving has begun.
    EXPECT_FALSE(events.send(platform::UIEventSubtype::RemoteControlPlay));
    events.beginReceivingRemoteControlEvents();
    EXPECT_TRUE(events.send(platform::UIEventSubtype::RemoteControlTogglePlayPause));
    events.endReceivingRemoteControlEvents();
    EXPECT_FALSE(events.send(platform::UIEventSubtype::RemoteControlPause));
    EXPECT_EQ(got, std::vector<platform::UIEventSubtype> { platform::UIEventSubtype::RemoteControlTogglePlayPause });
    // The shared object would otherwise keep a handler that refers to the local vector after the
    // test has ended.
    events.onRemoteControlEvent = nullptr;

    // The details mix text and numbers, so the title must compare as text although a number is
    // stored beside it.
    platform::MPNowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(
        { { platform::MPMediaItemPropertyTitle, "小熊过河" }, { platform::MPNowPlayingInfoPropertyPlaybackRate, 1.0 } });
    EXPECT_EQ(platform::MPNowPlayingInfoCenter::defaultCenter().nowPlayingInfo()[platform::MPMediaItemPropertyTitle], "小熊过河");
}

}
}
