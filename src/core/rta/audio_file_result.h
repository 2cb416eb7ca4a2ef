#pragma once

#include <string>
#include <vector>

namespace korvell {

// Outcome of reading an audio file for the analyser: its sound mixed to one
// channel, or what is wrong with it.
struct AudioFileResult {
    enum class Problem {
        None,
        CannotOpen,          // missing, unreadable or not a regular file
        NotAudio,            // no audio format that is understood
        Unreadable,          // damaged, or a sample encoding that is not read
        NoAudio,             // a valid file without a single frame
        TooManyChannels,
        SampleRate,          // outside what the analyser takes
        ReadFailed,          // the samples broke off with an error
    };

    Problem problem = Problem::None;
    // The decoder's own words (English), for the log and for a curious user.
    std::string detail;
    std::vector<float> samples; // mono, full scale ±1
    int sampleRate = 0;
    int channels = 0;
    // The file held more than was kept; samples are its beginning.
    bool shortened = false;

    explicit operator bool() const { return problem == Problem::None; }
};

} // namespace korvell
