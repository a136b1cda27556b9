#pragma once

// A small screen from which a person opens the audio-book player in the
// terminal (scene "Media"/"AudioBooks"): the screens that show the player in
// the finished application (the picture-book homes, the dashboard's audio
// button) belong to other areas. Main thread.

#include "app/common/base_view_controller.h"

#include <string>

namespace sprout {

class AudioBookHomeViewController : public BaseViewController {
public:
    static constexpr const char* kStoryboard = "Media";
    static constexpr const char* kScene = "AudioBooks";

    std::string className() const override { return "AudioBookHomeViewController"; }

protected:
    void viewDidLoad() override;
};

}
