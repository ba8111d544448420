#pragma once
// The mixer on a real audio device through SDL: SDL's audio thread pulls the mixer's frames. The
// driver is SDL's choice (SDL_AUDIODRIVER picks one: "disk" writes the frames to the file named
// by SDL_DISKAUDIOFILE, which is how the tests listen).

#include <memory>
#include <string>

#include "platform/device/Mixer.h"

namespace mirvella::device {

class AudioOutput {
public:
    // Opens the default output in mono 16-bit at the mixer's rate; it starts paused when
    // `startPaused`, so that a test can queue sound before the first frame is pulled. nullptr with
    // outError (SDL's message) when no audio device can be opened; the app then stays silent
    // (and attaches no voice: a mixer that nothing pulls never finishes a phrase).
    static std::unique_ptr<AudioOutput> Open(
        Mixer& mixer, std::string& outError, bool startPaused = false);
    ~AudioOutput(); // closes the device: no frame is pulled after it returns
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    void Start(); // lets the device pull frames

private:
    explicit AudioOutput(Mixer& mixer);
    static void Pull(void* self, unsigned char* stream, int length);

    Mixer& mixer;
    unsigned int device = 0;
};

} // namespace mirvella::device
