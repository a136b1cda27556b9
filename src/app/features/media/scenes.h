#pragma once

namespace sprout {

// Registers the media screens other areas open by class name:
// "LumoVideoPlayViewController" (arguments "videoURL", "content") and
// "LumoRecordVideoViewController" (cast to LumoRecordVideoHandBack to set
// the hand-back); and the scene "Media"/"AudioBooks", from which a person
// opens the audio-book player in the terminal.
void registerMediaScenes();

}
