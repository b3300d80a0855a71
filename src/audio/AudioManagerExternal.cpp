// Loading a sound file from disk into the audio manager's cache.
//
// The kind of file is chosen by its extension (case-insensitive). Decoding and
// resampling run on the audio engine's worker thread; the routine polls it once per
// frame, so a long song never stalls a frame. A file whose content is not what its
// extension says, or whose header gives a rate no song has, is refused before any
// decoding. Nothing is cached unless the load succeeds and the routine is resumed
// after producing its success value.
#include "audio/AudioFileProbe.h"
#include "audio/AudioManager.h"
#include "audio/KrMP3Stream.h"
#include "base/GameConstants.h"
#include "platform/audio/audio_engine.h"
#include "platform/log.h"

#include <chrono>
#include <filesystem>

namespace {

using engine::log::info;
using engine::log::warning;

std::string lowerKind(std::string ext) {
    std::string out;
    for (char c : ext)
        if (c != '.') out += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

AudioContainer containerOfKind(const std::string& kind) {
    if (kind == GCS::OggVorbisFileExtension) return AudioContainer::Ogg;
    if (kind == GCS::WavFileExtension) return AudioContainer::Wav;
    if (kind == GCS::AiffFileExtension || kind == GCS::AifFileExtension) return AudioContainer::Aiff;
    if (kind == GCS::FLACFileExtension) return AudioContainer::Flac;
    return AudioContainer::Mpeg;
}

// Why the file must not be decoded as `kind`, or "" when it may be. A file that cannot
// be opened is left to the decoder, which names the reason.
std::string refusal(const std::string& path, const std::string& kind) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return path + ": not a regular file";
    const AudioFileProbe probe = ProbeAudioFile(path);
    if (!probe.readable) return {};
    const AudioContainer want = containerOfKind(kind);
    if (want == AudioContainer::Mpeg) {
        // An mp3 has no fixed signature (junk may precede the first frame); refuse only
        // content that is plainly another format.
        if (probe.container != AudioContainer::Unknown && probe.container != AudioContainer::Mpeg)
            return fmt::format("{}: the file holds {} data, not MP3", path, AudioContainerName(probe.container));
        return {};
    }
    if (probe.container != want)
        return fmt::format("{}: the file is not {} audio (its content is {})", path, AudioContainerName(want),
                           AudioContainerName(probe.container));
    if (probe.sampleRate >= 0 && (probe.sampleRate < kMinSongRate || probe.sampleRate > kMaxSongRate))
        return fmt::format("{}: the header gives an impossible sample rate ({} Hz)", path, probe.sampleRate);
    if (probe.channels == 0) return path + ": the header gives no channels";
    return {};
}

// Cancels a background load that nobody waits for any more.
struct LoadGuard {
    std::shared_ptr<engine::ClipLoad> load;
    ~LoadGuard() {
        if (load && !load->done()) load->cancel();
    }
};

std::shared_ptr<engine::ClipLoad> startLoad(const std::string& path) {
    engine::AudioEngine* audio = engine::AudioEngine::current();
    return audio ? audio->loadClipAsync(path) : nullptr;
}

bool isUncompressedKind(const std::string& kind) {
    return kind == GCS::OggVorbisFileExtension || kind == GCS::WavFileExtension || kind == GCS::AifFileExtension ||
           kind == GCS::AiffFileExtension || kind == GCS::FLACFileExtension;
}

// What decoding a sound file came to: its clip, or the failure to report.
struct Decoded {
    engine::ClipPtr clip;
    KrAudioLoadType failure = KrAudioLoadType::ErrorFileNotFound;
    std::shared_ptr<KrMP3Stream> stream;  ///< an MP3 read through a stream (the manager keeps it)
};
// Yields std::nullopt for every frame it waits, then once what it came to. Failures
// are logged here.
using DecodeSteps = engine::Generator<std::optional<Decoded>>;

// Ogg, WAV, AIFF and FLAC: decoded and resampled on the engine's worker thread.
DecodeSteps decodeUncompressed(std::string path, std::string kind) {
    engine::ClipPtr clip;
    std::string requestError = refusal(path, kind);
    bool emptySound = false;
    if (requestError.empty()) {
        LoadGuard guard{startLoad(path)};
        engine::ClipResult now;
        if (guard.load) {
            while (!guard.load->done()) co_yield std::nullopt;
            clip = guard.load->clip();
            if (!clip) {
                emptySound = guard.load->error() == engine::AudioLoadError::NoAudio;
                requestError = guard.load->message();
            }
        } else {
            now = engine::decodeAudioFile(path);  // no audio engine: tools decode here
            clip = now.clip;
            emptySound = now.error == engine::AudioLoadError::NoAudio;
            requestError = now.message;
        }
    }
    Decoded out;
    if (emptySound) {
        // The file decoded to a sound of no length.
        warning("Audio is invalid for url: " + path + ". Make sure is a valid ogg format.");
        out.failure = KrAudioLoadType::ErrorLoadingOggVorbis;
    } else if (!clip) {
        if (!requestError.empty()) warning(requestError);
        warning("AudioClip couldn't be found on url: " + path);
        out.failure = KrAudioLoadType::ErrorFileNotFound;
    }
    out.clip = std::move(clip);
    co_yield out;
}

// MP3: streamed a few milliseconds' worth per frame (the level editor's way), else
// decoded on the worker thread like the others.
DecodeSteps decodeMp3(std::string path, std::string streamName) {
    engine::ClipPtr clip;
    Decoded out;
    std::string error = refusal(path, std::string(GCS::MP3FileExtension));
    if (error.empty() && KrMP3Stream::levelEditor_streamMP3Loading) {
        std::shared_ptr<KrMP3Stream> stream(KrMP3Stream::Open(path, error));
        if (stream) {
            const int ch = stream->channels();
            std::vector<float> samples(size_t(stream->lengthFrames()) * size_t(ch));
            size_t filled = 0;
            bool ended = false;
            while (!ended) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(4);
                while (!ended && std::chrono::steady_clock::now() < until) {
                    const size_t n = std::min(samples.size() - filled, size_t(KrMP3Stream::ChunkSize) * size_t(ch));
                    const int64_t frames = stream->OnAudioRead(std::span<float>(samples.data() + filled, n));
                    filled += size_t(std::max<int64_t>(frames, 0)) * size_t(ch);
                    ended = frames <= 0 || filled >= samples.size() || !stream->lastError().empty();
                }
                if (!ended) co_yield std::nullopt;
            }
            if (!stream->lastError().empty()) error = path + ": " + stream->lastError();
            else {
                clip = engine::AudioClip::fromSamples(std::move(samples), ch, stream->sampleRate(), "audio");
                stream->name = streamName;
                out.stream = std::move(stream);
            }
        }
    } else if (error.empty()) {
        LoadGuard guard{startLoad(path)};
        if (guard.load) {
            while (!guard.load->done()) co_yield std::nullopt;
            clip = guard.load->clip();
            if (!clip) error = guard.load->message();
        } else {
            engine::ClipResult now = engine::decodeAudioFile(path);
            clip = now.clip;
            error = now.message;
        }
    }
    if (!clip) {
        warning(error);
        out.failure = KrAudioLoadType::ErrorLoadingMP3;
    }
    out.clip = std::move(clip);
    co_yield out;
}

}  // namespace

KrAudioLoadRoutine AudioManager::FindOrLoadAudioClipExternal(std::string path) {
    const std::filesystem::path fsPath(path);
    const std::string name = fsPath.filename().string();
    const std::string extension = fsPath.extension().string();
    info("AudioManager: path = " + path);
    info("AudioManager: filename = " + name);
    info("AudioManager: extension = " + extension);

    std::string key = ExternalClipKey(path);
    if (!key.empty())
        if (auto it = audioLib.find(key); it != audioLib.end() && it->second) {
            info("was already here! " + name);
            {
                // A named step: GCC 12 destroys a temporary in a co_yield operand twice.
                KrAudioLoadStep step = KrAudioLoadResult{KrAudioLoadType::SuccessExternalClipLoaded, it->second};
                co_yield step;
            }
            co_return;
        }

    const std::string kind = lowerKind(extension);
    const bool mp3 = kind == GCS::MP3FileExtension;
    if (!mp3 && !isUncompressedKind(kind)) {
        {
            // A named step: GCC 12 destroys a temporary in a co_yield operand twice.
            KrAudioLoadStep step = KrAudioLoadResult{KrAudioLoadType::ErrorFormatNotSupported, nullptr};
            co_yield step;
        }
        co_return;
    }
    if (mp3) info("loading mp3 file");
    DecodeSteps decode = mp3 ? decodeMp3(path, key.empty() ? name : key) : decodeUncompressed(path, kind);
    Decoded decoded;
    while (decode.next()) {
        if (decode.value()) {
            decoded = *decode.value();
            break;
        }
        co_yield std::nullopt;
    }
    if (!decoded.clip) {
        {
            // A named step: GCC 12 destroys a temporary in a co_yield operand twice.
            KrAudioLoadStep step = KrAudioLoadResult{decoded.failure, nullptr};
            co_yield step;
        }
        co_return;
    }
    if (decoded.stream) krMP3Streams.push_back(std::move(decoded.stream));
    engine::ClipPtr clip = std::move(decoded.clip);

    info("adding to audiolib: " + name);
    if (key.empty()) key = ExternalClipKey(path);
    clip->setName(key.empty() ? name + std::string(GCS::ExternalSoundSuffix) : key);
    {
        // A named step: GCC 12 destroys a temporary in a co_yield operand twice.
        KrAudioLoadStep step = KrAudioLoadResult{KrAudioLoadType::SuccessExternalClipLoaded, clip};
        co_yield step;
    }
    // Resumed once more: the caller went on after reading the result.
    if (!key.empty() && !audioLib.count(key)) audioLib[key] = clip;
}
