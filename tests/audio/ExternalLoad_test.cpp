// Loading song files from disk into the cache: the kind by extension, the results and
// messages of every failure, nothing half-cached, cache keys that tell files apart,
// whole mp3 files, and the streamed mp3 reader giving the same samples.
#include "AudioFixture.h"

#include "audio/KrMP3Stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace {

using audiotest::OfflineRun;
using audiotest::TempFolder;
using audiotest::readBytes;
using audiotest::wavBytes;
using audiotest::writeBytes;
namespace fs = std::filesystem;

// The two literals are joined at compile time, so VORLO_TEST_DATA must expand to a string literal;
// the trailing slash lets a bare file name be appended.
const std::string kData = VORLO_TEST_DATA "/audio/";

using audiotest::waitABit;

// GoogleTest builds a new fixture object for each test, so files written under `tmp` in one test
// are not seen by the next. Most tests go through `load`; those that care about single steps of
// the routine drive it by hand.
class ExternalLoad : public OfflineRun {
protected:
    AudioManager& manager() { return *AudioManager::Instance(); }
    // Runs the load routine to its end on the calling thread, with `waitABit` as the pause between
    // steps. Because the routine is finished here, a successful clip is already in the cache when
    // this returns.
    KrAudioLoadResult load(const std::string& path) {
        return RunAudioLoadNow(manager().FindOrLoadAudioClipExternal(path), waitABit);
    }
    TempFolder tmp;
};

// One row of the failure table. The extension in `name` matters as much as the bytes, since it
// picks the kind of file that the loader expects.
struct BadFile {
    const char* name;
    std::function<void(const std::string& path)> make;  // null: the file does not exist
    KrAudioLoadType type;
    // A part of the message is enough, and null means that no particular text is checked.
    const char* warning;  // a warning that must be given
};

// The first `n` bytes of a file, to imitate one that was cut off. The `min` keeps `resize` from
// padding a shorter file with zeros.
std::vector<uint8_t> head(const std::string& file, size_t n) {
    std::vector<uint8_t> b = readBytes(file);
    b.resize(std::min(n, b.size()));
    return b;
}

TEST_F(ExternalLoad, EveryBadSongGivesItsResultAndMessageAndLeavesTheCacheEmpty) {
    // Makes a writer that owns a copy of the bytes. The capture is by value because the writer
    // runs later, in the loop, when the parameter `b` is long gone.
    auto bytes = [](std::vector<uint8_t> b) { return [b](const std::string& p) { writeBytes(p, b); }; };
    const std::vector<uint8_t> okWav = wavBytes(1, kRate, 4800);
    // The extension decides the error. Mp3 files give ErrorLoadingMP3 even when missing, while the
    // other known kinds give ErrorFileNotFound for missing and undecodable files alike. A readable
    // file with no frames gives ErrorLoadingOggVorbis, even for a WAV. Only the last extension
    // counts, so song.wav.bak is an unsupported kind.
    const std::vector<BadFile> cases = {
        {"missing.ogg", nullptr, KrAudioLoadType::ErrorFileNotFound, "AudioClip couldn't be found on url: "},
        {"missing.mp3", nullptr, KrAudioLoadType::ErrorLoadingMP3, "missing.mp3"},
        {"empty.wav", bytes({}), KrAudioLoadType::ErrorFileNotFound, "AudioClip couldn't be found on url: "},
        {"nosound.wav", bytes(wavBytes(2, kRate, 0)), KrAudioLoadType::ErrorLoadingOggVorbis,
         ". Make sure is a valid ogg format."},
        {"cut.wav", bytes(std::vector<uint8_t>(okWav.begin(), okWav.begin() + 2000)), KrAudioLoadType::ErrorFileNotFound,
         "AudioClip couldn't be found on url: "},
        {"cut.mp3", bytes(head(kData + "sweep48k_tagged.mp3", 9000)), KrAudioLoadType::ErrorLoadingMP3, "cut short"},
        {"wavdata.ogg", bytes(okWav), KrAudioLoadType::ErrorFileNotFound, "not Ogg audio"},
        {"oggdata.wav", bytes(readBytes(kData + "tone44k.ogg")), KrAudioLoadType::ErrorFileNotFound, "not WAV audio"},
        {"mp3data.aiff", bytes(readBytes(kData + "sweep48k_tagged.mp3")), KrAudioLoadType::ErrorFileNotFound,
         "not AIFF audio"},
        {"wavdata.mp3", bytes(okWav), KrAudioLoadType::ErrorLoadingMP3, "holds WAV data, not MP3"},
        {"words.mp3", bytes({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}), KrAudioLoadType::ErrorLoadingMP3,
         "words.mp3"},
        {"nochannels.wav", bytes(wavBytes(0, kRate, 100)), KrAudioLoadType::ErrorFileNotFound, "no channels"},
        {"onehertz.wav", bytes(wavBytes(1, 1, 1000)), KrAudioLoadType::ErrorFileNotFound, "impossible sample rate (1 Hz)"},
        {"slow.wav", bytes(wavBytes(1, 100, 100000)), KrAudioLoadType::ErrorFileNotFound, "impossible sample rate"},
        {"fast.wav", bytes(wavBytes(1, 4000000, 100)), KrAudioLoadType::ErrorFileNotFound, "impossible sample rate"},
        {"song.wav.bak", bytes(okWav), KrAudioLoadType::ErrorFormatNotSupported, nullptr},
        {"wavdata.flac", bytes(okWav), KrAudioLoadType::ErrorFileNotFound, "not FLAC audio"},
        {"song.flac.bak", bytes(readBytes(kData + "tone48k.flac")), KrAudioLoadType::ErrorFormatNotSupported, nullptr},
        {"noextension", bytes(okWav), KrAudioLoadType::ErrorFormatNotSupported, nullptr},
        {"afolder.wav", [](const std::string& p) { fs::create_directories(p); }, KrAudioLoadType::ErrorFileNotFound,
         "AudioClip couldn't be found on url: "},
    };
    for (const BadFile& c : cases) {
        const std::string path = tmp.file(c.name);
        if (c.make) c.make(path);
        // A new capture for each case, so the counts below cover this load alone.
        engine::log::Capture log;
        const KrAudioLoadResult r = load(path);
        EXPECT_EQ(r.type, c.type) << c.name << ": " << r.ToString();
        EXPECT_EQ(r.clip, nullptr) << c.name;
        if (c.warning) {
            EXPECT_GE(log.count(engine::LogLevel::Warning, c.warning), 1) << c.name;
        }
        // The general warning must come exactly once, with the full path, besides any specific
        // reason: wavdata.ogg has to log both "not Ogg audio" and this line.
        if (c.type == KrAudioLoadType::ErrorFileNotFound) {
            EXPECT_EQ(log.count(engine::LogLevel::Warning, "AudioClip couldn't be found on url: " + path), 1) << c.name;
        }
        // All cases share one cache, so an entry left by one case would fail the later ones too;
        // the first name reported is the culprit.
        EXPECT_TRUE(manager().audioLib.empty()) << c.name << " left something in the cache";
    }
}

TEST_F(ExternalLoad, EachSupportedKindLoadsWhateverTheCaseOfItsExtension) {
    struct Good {
        const char* source;  // fixture file, or "" for a generated WAV
        const char* name;
        double seconds;
    };
    // The mp3 lengths are frame counts over the file's own rate: 62400 / 48000 is 1.3 s and 41472
    // / 44100 about 0.94 s. 41472 is 36 mp3 frames of 1152 samples, but 62400 is no multiple of
    // 1152, so a reader that kept whole mp3 frames would miss the expected length.
    const Good cases[] = {
        {"", "song.wav", 0.1},
        {"", "LOUD.WAV", 0.1},
        {"tone48k.aiff", "tone.aiff", 0.25},
        {"tone48k.aiff", "tone.AIF", 0.25},
        {"tone44k.ogg", "tone.Ogg", 0.5},
        {"tone48k.flac", "tone.FLAC", 0.25},
        {"sweep48k_tagged.mp3", "SONG.MP3", 62400 / 48000.0},
        {"tone44k_untagged.mp3", "tone.mp3", 41472 / 44100.0},
    };
    for (const Good& c : cases) {
        const std::string path = tmp.file(c.name);
        // The generated WAV has 4410 frames at 44100 Hz, which is the 0.1 s of the table, and its
        // rate makes the load resample.
        writeBytes(path, *c.source ? readBytes(kData + c.source) : wavBytes(2, 44100, 4410));
        engine::log::Capture log;
        const KrAudioLoadResult r = load(path);
        ASSERT_EQ(r.type, KrAudioLoadType::SuccessExternalClipLoaded) << c.name;
        ASSERT_NE(r.clip, nullptr);
        // Resampling may round the number of frames, so the length may be off by one frame at
        // 44100 Hz.
        EXPECT_NEAR(r.clip->length(), c.seconds, 1.0 / 44100) << c.name << ": the whole file is there";
        EXPECT_EQ(r.clip->sampleRate(), kRate) << "resampled to the output rate";
        const std::string key = AudioManager::ExternalClipKey(path);
        EXPECT_EQ(r.clip->name(), key);
        EXPECT_TRUE(key.ends_with("*external"));
        EXPECT_EQ(manager().audioLib.at(key), r.clip);
        EXPECT_EQ(manager().FindExternalClip(path), r.clip);
        // The logged name and extension keep the case of the file, ".WAV" for LOUD.WAV, although
        // matching ignores it. The explicit std::string makes the literals addable and gives all
        // four elements the one type the list needs.
        for (const std::string& line : {"AudioManager: path = " + path, std::string("AudioManager: filename = ") + c.name,
                                       "AudioManager: extension = " + fs::path(c.name).extension().string(),
                                       std::string("adding to audiolib: ") + c.name})
            EXPECT_EQ(log.count(engine::LogLevel::Info, line), 1) << line;
        EXPECT_EQ(r.ToString(), "type: SuccessExternalClipLoaded clip: " + key);
    }
    // A default result is already a failure with no clip, and a null clip prints as "(null)".
    EXPECT_EQ(KrAudioLoadResult{}.ToString(), "type: ErrorFileNotFound clip: (null)");
}

TEST_F(ExternalLoad, AFileLoadedTwiceComesFromTheCacheTheSecondTime) {
    const std::string path = tmp.file("song.wav");
    writeBytes(path, wavBytes(1, kRate, 4800));
    const KrAudioLoadResult first = load(path);
    engine::log::Capture log;
    // Stepped by hand, because `load` would hide how many steps were taken. An empty value means
    // the routine is still waiting; a filled one is the result.
    KrAudioLoadRoutine again = manager().FindOrLoadAudioClipExternal(path);
    ASSERT_TRUE(again.next());
    ASSERT_TRUE(again.value().has_value()) << "the cached clip comes at the first step, without waiting";
    EXPECT_EQ(again.value()->clip, first.clip);
    EXPECT_EQ(log.count(engine::LogLevel::Info, "was already here! song.wav"), 1);
}

TEST_F(ExternalLoad, ARoutineAbandonedAtItsSuccessValueCachesNothing) {
    const std::string path = tmp.file("song.wav");
    writeBytes(path, wavBytes(1, kRate, 4800));
    {
        // The loop stops at the first value and leaves the routine suspended there; the end of the
        // block then destroys it. The clip enters the cache only when the routine is resumed after
        // its success value, so a caller that stops early stores nothing.
        KrAudioLoadRoutine r = manager().FindOrLoadAudioClipExternal(path);
        while (r.next() && !r.value()) waitABit();
        ASSERT_TRUE(r.value().has_value());
        EXPECT_EQ(r.value()->type, KrAudioLoadType::SuccessExternalClipLoaded);
    }
    EXPECT_TRUE(manager().audioLib.empty());
    EXPECT_EQ(manager().FindExternalClip(path), nullptr);
}

TEST_F(ExternalLoad, SongsOfTheSameNameInDifferentFoldersAreDifferentClips) {
    const std::string a = (tmp.folder("levelA") / "song.wav").string();
    const std::string b = (tmp.folder("levelB") / "song.wav").string();
    writeBytes(a, wavBytes(1, kRate, 4800, 0.25f, 440));
    // Twice as many frames as the first song, 0.2 s against 0.1 s, so the length tells which file
    // a clip came from. A cache keyed by file name alone would return the first song here.
    writeBytes(b, wavBytes(1, kRate, 9600, 0.25f, 880));
    const KrAudioLoadResult ra = load(a);
    const KrAudioLoadResult rb = load(b);
    ASSERT_TRUE(ra.clip && rb.clip);
    EXPECT_NE(ra.clip, rb.clip);
    EXPECT_NEAR(rb.clip->length(), 0.2, 1e-9) << "the second folder's song, not the first one's";
    EXPECT_EQ(manager().audioLib.size(), 2u);
}

TEST_F(ExternalLoad, ASongReplacedOnDiskIsLoadedAgain) {
    const std::string path = tmp.file("song.wav");
    writeBytes(path, wavBytes(1, kRate, 4800));
    const KrAudioLoadResult old = load(path);
    // The same path now holds 14400 frames instead of 4800, so the file differs in size as well as
    // content, and a length of 0.3 s proves that the new one was read.
    writeBytes(path, wavBytes(1, kRate, 14400));
    const KrAudioLoadResult fresh = load(path);
    ASSERT_TRUE(fresh.clip);
    EXPECT_NE(fresh.clip, old.clip);
    EXPECT_NEAR(fresh.clip->length(), 0.3, 1e-9);
}

TEST_F(ExternalLoad, AFileThatDisappearsWhileLoadingFailsCleanly) {
    // Hold the audio engine's worker on a pipe nobody writes yet, so the song's load
    // waits in the queue while its file is removed.
    const std::string pipe = tmp.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe for reading blocks until someone opens it for writing, so this load must be
    // queued before the song's to keep the worker busy.
    std::shared_ptr<engine::ClipLoad> blocker = audio.loadClipAsync(pipe);
    const std::string path = tmp.file("song.ogg");
    writeBytes(path, readBytes(kData + "tone44k.ogg"));

    KrAudioLoadRoutine r = manager().FindOrLoadAudioClipExternal(path);
    ASSERT_TRUE(r.next());
    EXPECT_FALSE(r.value().has_value()) << "waiting for the worker";
    // The file must exist when the routine starts and be gone before the pipe is released; in the
    // other order the worker could read the song first.
    fs::remove(path);
    { std::ofstream release(pipe); }  // the worker reads an empty pipe and moves on
    // Once the blocker is done the worker is free to take up the song, whose file no longer
    // exists.
    blocker->wait();
    engine::log::Capture log;
    KrAudioLoadResult last;
    // Steps without a value are waits. The last value is copied out, since the routine is run on
    // to its end.
    while (r.next()) {
        if (r.value()) last = *r.value();
        else waitABit();
    }
    EXPECT_EQ(last.type, KrAudioLoadType::ErrorFileNotFound);
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "AudioClip couldn't be found on url: " + path), 1);
    EXPECT_TRUE(manager().audioLib.empty());
}

TEST_F(ExternalLoad, ALoadRunsAcrossFramesInsideARoutine) {
    const std::string path = tmp.file("song.mp3");
    writeBytes(path, readBytes(kData + "sweep48k_tagged.mp3"));
    KrAudioLoadResult result;
    bool done = false;
    // A lambda coroutine keeps its captures in the lambda object, not in its own frame. `runner`
    // is therefore a named local that outlives the routine's steps; calling a temporary lambda
    // would leave the references dangling.
    auto runner = [&]() -> engine::Routine {
        co_await RunAudioLoad(manager().FindOrLoadAudioClipExternal(path), result);
        done = true;
    };
    engine::startRoutine(scene->createObject("editor"), runner());
    // The bound turns a load that never ends into a failed test instead of a hang. The short wait
    // gives the worker real time, which offline frames alone may not.
    for (int i = 0; i < 600 && !done; ++i) {
        frame();
        waitABit();
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(result.type, KrAudioLoadType::SuccessExternalClipLoaded);
    EXPECT_EQ(manager().FindExternalClip(path), result.clip) << "the runner resumes it after the success value";
}

// --- mp3 streaming

TEST_F(ExternalLoad, TheStreamedReaderGivesTheWholeFileSamplesFromAnyPosition) {
    for (const char* file : {"sweep48k_tagged.mp3", "tone44k_untagged.mp3"}) {
        // The reference is decoded without resampling, so its samples can be compared one to one
        // with those of the stream.
        const engine::ClipResult whole = engine::decodeAudioFile(kData + file);  // at the file's own rate
        ASSERT_TRUE(whole.ok()) << whole.message;
        std::string error;
        std::unique_ptr<KrMP3Stream> s = KrMP3Stream::Open(kData + file, error);
        ASSERT_TRUE(s) << error;
        const int ch = s->channels();
        ASSERT_EQ(ch, whole.clip->channels());
        ASSERT_EQ(s->lengthFrames(), whole.clip->frames()) << file << ": the same length";
        const auto ref = whole.clip->samples();
        const int64_t len = s->lengthFrames();
        // Positions in play order, then seeks back and forth, and one that runs off the end.
        for (int64_t pos : {int64_t(0), int64_t(1), int64_t(1151), int64_t(12345), int64_t(777), len - 300, int64_t(30000)}) {
            // Positions count frames, not single samples, so `samplesRead` equals `pos` whatever
            // the number of channels.
            s->OnAudioSetPosition(pos);
            EXPECT_EQ(s->samplesRead, pos);
            // Filled with a value outside the range of audio, so that a sample the reader failed
            // to write shows up.
            std::vector<float> buf(size_t(4096 * ch), -9.f);
            const int64_t got = s->OnAudioRead(buf);
            // A read near the end returns fewer frames and fills the rest with silence. From `len
            // - 300` it gives 300 frames, and the other 3796 must be zero. The seek to 30000 that
            // follows checks that the stream recovers after its end.
            EXPECT_EQ(got, std::min<int64_t>(4096, len - pos)) << file << " at " << pos;
            for (int64_t i = 0; i < 4096 * ch; ++i) {
                const float want = pos * ch + i < len * ch ? ref[size_t(pos * ch + i)] : 0.f;
                ASSERT_NEAR(buf[size_t(i)], want, 1e-6f) << file << " at frame " << pos << " + " << i / ch;
            }
        }
    }
}

TEST_F(ExternalLoad, WithStreamingOnAnMp3LoadsToTheSameSound) {
    const std::string path = tmp.file("song.mp3");
    writeBytes(path, readBytes(kData + "sweep48k_tagged.mp3"));
    const KrAudioLoadResult whole = load(path);
    // Without this the second load would be answered from the cache and never reach the streamed
    // reader. `whole` still holds the first clip for the comparison.
    manager().audioLib.clear();
    // A static switch, so it also governs the load of bad.mp3 further down.
    KrMP3Stream::levelEditor_streamMP3Loading = true;
    const KrAudioLoadResult streamed = load(path);
    ASSERT_EQ(streamed.type, KrAudioLoadType::SuccessExternalClipLoaded);
    ASSERT_TRUE(streamed.clip && whole.clip);
    EXPECT_EQ(streamed.clip->frames(), whole.clip->frames());
    EXPECT_EQ(streamed.clip->name(), AudioManager::ExternalClipKey(path));
    // Both are at 48 kHz, so no conversion lies between them.
    for (int64_t i = 0; i < whole.clip->frames() * 2; i += 97)
        ASSERT_NEAR(streamed.clip->samples()[size_t(i)], whole.clip->samples()[size_t(i)], 1e-6f) << i;
    // The manager keeps the stream of a streamed clip; the whole-file load before it added none.
    EXPECT_EQ(manager().krMP3Streams.size(), 1u);
    manager().FlushData();
    EXPECT_TRUE(manager().krMP3Streams.empty());

    writeBytes(tmp.file("bad.mp3"), wavBytes(1, kRate, 100));
    // The streamed path must reject WAV data under an mp3 name with the same result as the
    // whole-file path, and leave nothing in the library that FlushData has just emptied.
    EXPECT_EQ(load(tmp.file("bad.mp3")).type, KrAudioLoadType::ErrorLoadingMP3);
    EXPECT_TRUE(manager().audioLib.empty());
}

}  // namespace
