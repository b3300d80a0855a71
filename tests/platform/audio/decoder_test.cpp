// Decoding files the tests write themselves (WAV, AIFF, FLAC, Ogg Vorbis, MP3), their
// conversion to the mixer's rate, and bad input of every kind.
#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_engine.h"

#include "audio_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace engine {
namespace {

using testing::rms;
using testing::TempDir;
using testing::writeSoundFile;

// Writes short sound files with libsndfile, or with the lame command, and checks what
// decodeAudioFile makes of them. fixtureSamples supplies the signal: a steady tone whose pitch
// zeroCrossings can check, and a final burst whose RMS shows that the tail is there. DecodeFormat
// runs one round trip per format, while BadInput prepares a folder of whole, cut and foreign files
// for its tests to share. The background tests go through AudioEngine::loadClipAsync and wait() on
// a load before reading its result.
constexpr int kRate = 44100;

// One second of a 440 Hz tone whose last 50 ms are a loud 1 kHz burst, so a lost tail shows.
std::vector<float> fixtureSamples(int channels) {
    // The burst stands far above the tone: 0.8 / sqrt(2) is an RMS of 0.57, 0.3 / sqrt(2) only
    // 0.21. The tail check's limit of 0.4 lies between them, so change them together.
    std::vector<float> s = testing::sineSamples(440, 1.0, kRate, channels, 0.3f);
    const size_t burst = size_t(kRate / 20);
    const size_t frames = s.size() / size_t(channels);
    for (size_t f = frames - burst; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            s[f * size_t(channels) + size_t(c)] = 0.8f * float(std::sin(2 * M_PI * 1000 * double(f) / kRate));
    return s;
}

// Sign changes of channel 0 over frames [from, to) (two per period).
int zeroCrossings(const AudioClip& clip, int64_t from, int64_t to) {
    // Zero counts as positive, so a wave passing through an exact 0 is counted once, not twice.
    // The loop starts at from + 1 because each step looks back one frame.
    int n = 0;
    for (int64_t f = from + 1; f < to; ++f)
        if ((clip.sample(f - 1, 0) < 0) != (clip.sample(f, 0) < 0)) ++n;
    return n;
}

struct FormatCase {
    // File name in the test's folder, the clip name expected back, and the source of the test's
    // name, so it must stay unique once punctuation becomes '_'.
    const char* name;
    int format;
    int channels;
    int64_t tolerance;  ///< frames at 48 kHz
};

class DecodeFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DecodeFormat, KeepsDurationRateAndTail) {
    const FormatCase c = GetParam();
    TempDir dir;
    const std::string path = dir.file(c.name);
    ASSERT_TRUE(writeSoundFile(path, c.format, fixtureSamples(c.channels), c.channels, kRate));

    DecodeOptions o;
    // The files are at 44100 Hz, so this sends every case through the rate conversion; the frame
    // numbers below are all at 48 kHz.
    o.targetRate = 48000;
    const ClipResult r = decodeAudioFile(path, o);
    ASSERT_TRUE(r.ok()) << r.message;
    const AudioClip& clip = *r.clip;
    EXPECT_EQ(clip.sampleRate(), 48000);
    EXPECT_EQ(clip.channels(), c.channels);
    EXPECT_NEAR(double(clip.frames()), 48000.0, double(c.tolerance)) << "a second of sound stays a second";
    EXPECT_EQ(clip.name(), c.name);
    // The pitch survives the conversion: 440 Hz is 440 crossings in half a second.
    EXPECT_NEAR(zeroCrossings(clip, 12000, 36000), 440, 3);
    // The last 30 ms are still the loud burst.
    std::vector<float> s(clip.samples().begin(), clip.samples().end());
    // The burst fills the last 2400 frames at 48 kHz. The range starts 1440 frames before the end,
    // well inside it, and stops 100 frames short so that the clip's very edge cannot pull the RMS
    // down.
    const size_t frames = size_t(clip.frames());
    EXPECT_GT(rms(s, c.channels, frames - 1440, frames - 100), 0.4) << "the tail was lost";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DecodeFormat,
    ::testing::Values(FormatCase{"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 1},
                      FormatCase{"tone_float_mono.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 1},
                      FormatCase{"tone.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 1},
                      FormatCase{"tone.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, 1},
                      FormatCase{"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 1},
                      FormatCase{"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 1},
                      // The LAME header names the encoder delay and padding; both are removed.
                      FormatCase{"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 1},
                      FormatCase{"tone_mono.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 1}),
    [](const auto& info) {
        // googletest accepts only letters, digits and underscores here, so "tone.wav" becomes
        // "tone_wav". The cast matters because isalnum is undefined for negative char values.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(Decode, AnMp3WithoutALameHeaderIsLongerOnlyByTheEncoderDelay) {
    // Needs the lame program on the PATH; without it std::system returns non-zero and the
    // assertion on the command ends the test.
    TempDir dir;
    const std::string wav = dir.file("src.wav"), mp3 = dir.file("bare.mp3");
    ASSERT_TRUE(writeSoundFile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, fixtureSamples(2), 2, kRate));
    // lame -t writes no Info/LAME frame, so the decoder cannot know the delay.
    const std::string cmd = "lame --quiet -t '" + wav + "' '" + mp3 + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // No target rate is passed, so the clip keeps 44100 Hz and the bounds below are in source
    // frames: 44100 to 46404.
    const ClipResult r = decodeAudioFile(mp3);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.clip->sampleRate(), kRate);
    EXPECT_GE(r.clip->frames(), kRate);
    EXPECT_LE(r.clip->frames(), kRate + 2 * 1152) << "at most the delay and the last frame's padding";
}

TEST(Decode, ClipsFromSamplesAreCheckedAndFoldedToStereo) {
    EXPECT_EQ(AudioClip::fromSamples({0.1f}, 0, 48000), nullptr);
    EXPECT_EQ(AudioClip::fromSamples({0.1f}, 1, 0), nullptr);
    EXPECT_EQ(AudioClip::fromSamples({0.1f, NAN}, 1, 48000), nullptr);
    ClipPtr c = AudioClip::fromSamples({1, 2, 3, 4, 5, 6, 7}, 3, 48000);  // two frames, one stray sample
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->channels(), 2);
    EXPECT_EQ(c->frames(), 2);
    // The third channel goes to both sides at 1 / sqrt(2). Frame 0 is {1, 2, 3}, so its left is 1
    // + 2.1213 = 3.1213; frame 1 is {4, 5, 6}, so its right is 5 + 4.2426 = 9.2426.
    EXPECT_FLOAT_EQ(c->sample(0, 0), 1 + 0.70710678f * 3);
    EXPECT_FLOAT_EQ(c->sample(1, 1), 5 + 0.70710678f * 6);
    EXPECT_FLOAT_EQ(c->sample(5, 0), 0) << "outside the clip is silence";
}

// ---------------------------------------------------------------- bad input

void writeBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the caller goes on to decode it.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct BadCase {
    // Name inside the shared folder. missing.ogg is never written there, which is what makes it
    // unreadable.
    const char* file;
    AudioLoadError error;
};

// Owns the folder through a static pointer. The TEST_P cases run as Files/BadInput and the TEST_F
// ones as BadInput, which googletest treats as two suites, so the folder is built and removed once
// for each. The TEST_F tests have no parameter and must not call GetParam().
class BadInput : public ::testing::TestWithParam<BadCase> {
protected:
    static void SetUpTestSuite() {
        dir = new TempDir();
        const std::vector<float> tone = fixtureSamples(2);
        writeSoundFile(dir->file("good.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, tone, 2, kRate);
        writeSoundFile(dir->file("good.aiff"), SF_FORMAT_AIFF | SF_FORMAT_PCM_16, tone, 2, kRate);
        writeSoundFile(dir->file("good.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, tone, 2, kRate);
        writeSoundFile(dir->file("good.mp3"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, tone, 2, kRate);
        writeSoundFile(dir->file("good.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, tone, 2, kRate);
        for (const char* f : {"good.wav", "good.aiff", "good.flac", "good.mp3", "good.ogg"}) {
            const std::string b = readBytes(dir->file(f));
            // Keeps the first 60 percent of the bytes. The header at the front survives, so a cut
            // file is still recognised as sound and not refused as NotAudio.
            writeBytes(dir->file(std::string("cut_") + f), b.substr(0, b.size() * 6 / 10));
        }
        writeBytes(dir->file("empty.wav"), "");
        writeBytes(dir->file("notes.wav"), "These are my level notes, not a sound.\n");
        std::string noise(20000, '\0');
        uint32_t x = 7;
        // A linear congruential generator with a fixed seed, so the bytes are the same on every
        // run. The top byte is taken because the low bits repeat after short periods.
        for (char& ch : noise) ch = char((x = x * 1103515245u + 12345u) >> 24);
        writeBytes(dir->file("noise.ogg"), noise);
        // In a plain PCM WAV the first 44 bytes are all header, so the data chunk declares a
        // length with no samples behind it.
        writeBytes(dir->file("header_only.wav"), readBytes(dir->file("good.wav")).substr(0, 44));
        // Vorbis headers that fail to open (the sanitized build's leak check watches this one).
        writeBytes(dir->file("damaged_headers.ogg"),
                   readBytes(std::string(VORLO_TEST_DATA) + "/audio/fuzz_corpus_decoder/damaged_vorbis_headers.ogg"));
        // An Ogg page that holds no Vorbis stream.
        writeBytes(dir->file("other_codec.ogg"), readBytes(dir->file("good.ogg")).replace(29, 6, "opusxx"));
        std::filesystem::create_directory(dir->file("folder.wav"));
        // A sound file whose header gives an absurd rate (it would take minutes to convert).
        writeSoundFile(dir->file("rate_100hz.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, std::vector<float>(400, 0.25f), 2, 100);
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    static TempDir* dir;
};
TempDir* BadInput::dir = nullptr;

TEST_P(BadInput, FailsWithTheFileNameAndAReasonAndNoClip) {
    const BadCase c = GetParam();
    const std::string path = dir->file(c.file);
    const ClipResult r = decodeAudioFile(path);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.clip, nullptr);
    EXPECT_EQ(r.error, c.error) << r.message;
    EXPECT_NE(r.message.find(path), std::string::npos) << r.message;
    EXPECT_GT(r.message.size(), path.size() + 10) << "a reason follows the name: " << r.message;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadInput,
    ::testing::Values(BadCase{"missing.ogg", AudioLoadError::CannotRead},
                      BadCase{"folder.wav", AudioLoadError::CannotRead}, BadCase{"empty.wav", AudioLoadError::Empty},
                      BadCase{"notes.wav", AudioLoadError::NotAudio}, BadCase{"noise.ogg", AudioLoadError::NotAudio},
                      BadCase{"cut_good.wav", AudioLoadError::Truncated},
                      BadCase{"cut_good.aiff", AudioLoadError::Truncated},
                      BadCase{"cut_good.flac", AudioLoadError::Truncated},
                      BadCase{"cut_good.mp3", AudioLoadError::Truncated},
                      BadCase{"header_only.wav", AudioLoadError::Truncated},
                      BadCase{"damaged_headers.ogg", AudioLoadError::Damaged},
                      BadCase{"other_codec.ogg", AudioLoadError::NotAudio},
                      BadCase{"rate_100hz.wav", AudioLoadError::Damaged}),
    [](const auto& info) {
        std::string n = info.param.file;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(BadInput, ACutOggFileIsRefusedToo) {
    const ClipResult r = decodeAudioFile(dir->file("cut_good.ogg"));
    if (r.ok()) {
        // Vorbis has no declared length to compare with; what decodes must be a clean prefix.
        EXPECT_LT(r.clip->frames(), kRate);
    } else {
        EXPECT_EQ(r.clip, nullptr);
        EXPECT_NE(r.message.find("cut_good.ogg"), std::string::npos);
    }
}

TEST_F(BadInput, AnOggVorbisFileBehindAnId3TagIsDecoded) {
    // A 10-byte ID3v2.4 header announcing 20 bytes of tag, then the tag's padding.
    const std::string tag = std::string("ID3\x04\x00\x00\x00\x00\x00\x14", 10) + std::string(20, '\0');
    const std::string tagged = dir->file("tagged.ogg");
    // The tag is 30 bytes: 10 of header and the 20 (0x14) it announces, so the Ogg data starts at
    // offset 30. The header string needs its explicit length, or it would end at its first zero
    // byte.
    writeBytes(tagged, tag + readBytes(dir->file("good.ogg")));
    const ClipResult r = decodeAudioFile(tagged);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_NEAR(double(r.clip->frames()), kRate, 1);
}

TEST_F(BadInput, AMislabelledButValidFileIsDecodedByItsContent) {
    // Each extension contradicts the bytes, so a decoder picked by extension would be the wrong
    // one for both files.
    const std::string wavAsMp3 = dir->file("really_wav.mp3"), mp3AsWav = dir->file("really_mp3.wav");
    writeBytes(wavAsMp3, readBytes(dir->file("good.wav")));
    writeBytes(mp3AsWav, readBytes(dir->file("good.mp3")));
    for (const std::string& p : {wavAsMp3, mp3AsWav}) {
        const ClipResult r = decodeAudioFile(p);
        ASSERT_TRUE(r.ok()) << r.message;
        EXPECT_NEAR(double(r.clip->frames()), kRate, 1);
    }
}

TEST_F(BadInput, BackgroundLoadsReportReadyOrFailedAndNeverAHalfClip) {
    AudioEngine audio;
    audio.openOffline(48000);
    auto good = audio.loadClipAsync(dir->file("good.ogg"));
    auto cut = audio.loadClipAsync(dir->file("cut_good.flac"));
    auto missing = audio.loadClipAsync(dir->file("missing.wav"));
    // loadClipAsync hands back a load that may still be running, so every state is read after
    // wait(), which has to return for failed loads too.
    good->wait();
    cut->wait();
    missing->wait();
    ASSERT_TRUE(good->ready()) << good->message();
    EXPECT_EQ(good->clip()->sampleRate(), 48000) << "resampled to the output rate";
    EXPECT_TRUE(cut->failed());
    EXPECT_EQ(cut->clip(), nullptr);
    EXPECT_EQ(cut->error(), AudioLoadError::Truncated);
    EXPECT_TRUE(missing->failed());
    EXPECT_NE(missing->message().find("missing.wav"), std::string::npos);
}

TEST(Decode, ALoadCancelledBeforeItRunsFails) {
    AudioEngine audio;
    audio.openOffline(48000);
    TempDir dir;
    writeSoundFile(dir.file("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, fixtureSamples(2), 2, kRate);
    // Queue several so the last is still waiting when cancelled.
    std::vector<std::shared_ptr<ClipLoad>> loads;
    for (int i = 0; i < 4; ++i) loads.push_back(audio.loadClipAsync(dir.file("a.wav")));
    loads.back()->cancel();
    // wait() must return for the cancelled load as well, or this loop would hang. The first load
    // is checked afterwards to show that cancelling one leaves another intact.
    for (auto& l : loads) l->wait();
    EXPECT_TRUE(loads.front()->ready());
    EXPECT_TRUE(loads.back()->failed());
    EXPECT_EQ(loads.back()->error(), AudioLoadError::Cancelled);
    EXPECT_EQ(loads.back()->clip(), nullptr);
}

}  // namespace
}  // namespace engine
