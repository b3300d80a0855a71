/*
 * Adds one voice's samples to an output block and moves its read position on. renderVoice works
 * out how many clip frames pass per output frame, then picks either a direct copy or band-limited
 * interpolation. Both paths take the starting gain and its step by value, write the new position
 * back to the voice and report whether a non-looping clip has ended.
 */
#include "platform/audio/mixer_voice.h"

#include "platform/audio/sinc_kernel.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Adds `run` frames of the clip to `out` with a gain that moves by `dg` per frame.
template <int In, int Out>
void mixRun(float* out, const float* in, int64_t run, float& g, float dg) {
    for (int64_t j = 0; j < run; ++j) {
        // The step comes before the multiply, so the last frame of the block gets the full target
        // gain. g is a reference, so the ramp carries on across runs.
        g += dg;
        if constexpr (In == 1 && Out == 1) {
            out[0] += g * in[0];
        } else if constexpr (In == 1 && Out == 2) {
            out[0] += g * in[0];
            out[1] += g * in[0];
        } else if constexpr (In == 2 && Out == 2) {
            out[0] += g * in[0];
            out[1] += g * in[1];
        } else {
            // Stereo into mono takes the average of both channels, so two equal full-scale
            // channels do not exceed full scale.
            out[0] += g * 0.5f * (in[0] + in[1]);
        }
        out += Out;
        in += In;
    }
}

// Picks the channel layout once per run, which keeps the test out of the sample loop. Any input
// that is not mono is read as stereo.
void mixAny(int in, int outCh, float* out, const float* src, int64_t run, float& g, float dg) {
    if (in == 1 && outCh == 1) mixRun<1, 1>(out, src, run, g, dg);
    else if (in == 1) mixRun<1, 2>(out, src, run, g, dg);
    else if (outCh == 2) mixRun<2, 2>(out, src, run, g, dg);
    else mixRun<2, 1>(out, src, run, g, dg);
}

// Copies in runs that stop at the clip's end. With a loop of 100 frames, position 90 and count 30,
// it mixes 10 frames, wraps, mixes 20 and leaves the position at 20.
bool copyPath(MixerVoice& v, float* out, int count, int outCh, float g, float dg) {
    const AudioClip& clip = *v.clip;
    const int64_t len = clip.frames();
    const int inCh = clip.channels();
    int64_t i = int64_t(v.pos);
    int j = 0;
    while (j < count) {
        if (i >= len) {
            if (!v.loop) break;
            i %= len;
        }
        const int64_t run = std::min<int64_t>(count - j, len - i);
        mixAny(inCh, outCh, out + size_t(j) * outCh, clip.data() + size_t(i) * inCh, run, g, dg);
        j += int(run);
        i += run;
    }
    // A run that ends exactly on the loop point leaves i equal to len; wrapping here keeps the
    // stored position inside the clip.
    if (v.loop && i >= len) i %= len;
    v.pos = double(i);
    return !v.loop && i >= len;
}

bool sincPath(MixerVoice& v, float* out, int count, int outCh, double step, float g, float dg) {
    const AudioClip& clip = *v.clip;
    const int64_t len = clip.frames();
    const int inCh = clip.channels();
    const float* data = clip.data();
    // Widening the kernel by the step lowers its cut-off below the output's Nyquist.
    const double c = step > 1 ? 1.0 / step : 1.0;
    // Half the kernel's width in clip frames. At step 2, c is 0.5 and the kernel covers twice as
    // many frames.
    const double half = SincKernel::kZeroCrossings / c;
    const float* table = SincKernel::table();
    double pos = v.pos;
    bool ended = false;
    for (int j = 0; j < count; ++j) {
        if (!v.loop && pos >= double(len)) {
            ended = true;
            break;
        }
        // The taps are the whole frames above pos - half and up to pos + half, so the kernel is
        // never looked up beyond its zero-crossing range.
        const int64_t first = int64_t(std::floor(pos - half)) + 1;
        const int64_t last = int64_t(std::floor(pos + half));
        const int taps = int(last - first + 1);
        // Distance of the first tap, then one step of c per tap.
        const float u0 = float((pos - double(first)) * c);
        const float du = float(c);
        float a0 = 0, a1 = 0, wsum = 0;
        // Fast path: when every tap lies inside the clip, no index needs wrapping or checking.
        if (first >= 0 && last < len) {
            const float* s = data + size_t(first) * inCh;
            if (inCh == 2) {
                for (int k = 0; k < taps; ++k, s += 2) {
                    const float w = SincKernel::lookup(table, u0 - float(k) * du);
                    wsum += w;
                    a0 += w * s[0];
                    a1 += w * s[1];
                }
            } else {
                for (int k = 0; k < taps; ++k) {
                    const float w = SincKernel::lookup(table, u0 - float(k) * du);
                    wsum += w;
                    a0 += w * s[k];
                }
                a1 = a0;
            }
        } else {
            // Near the clip's ends: wrap for a loop, silence otherwise.
            for (int k = 0; k < taps; ++k) {
                const float w = SincKernel::lookup(table, u0 - float(k) * du);
                wsum += w;
                int64_t i = first + k;
                // The second modulo handles frames before the start, where % gives a negative
                // result: with len 100, frame -3 becomes -3 + 100 = 97.
                if (v.loop) i = ((i % len) + len) % len;
                else if (i < 0 || i >= len) continue;
                const float* s = data + size_t(i) * inCh;
                a0 += w * s[0];
                // For a mono clip inCh - 1 is 0, so both sums read the same sample.
                a1 += w * s[inCh - 1];
            }
        }
        // Dividing by the weights' sum keeps the gain exactly 1 at every phase.
        const float norm = wsum != 0 ? 1.0f / wsum : 0.0f;
        a0 *= norm;
        a1 *= norm;
        g += dg;
        float* o = out + size_t(j) * outCh;
        if (outCh == 2) {
            o[0] += g * a0;
            o[1] += g * a1;
        } else {
            o[0] += g * (inCh == 2 ? 0.5f * (a0 + a1) : a0);
        }
        pos += step;
        // fmod instead of one subtraction, because a large step can pass a short loop more than
        // once.
        if (v.loop && pos >= double(len)) pos = std::fmod(pos, double(len));
    }
    if (!v.loop && pos >= double(len)) ended = true;
    // An ended voice is parked exactly at the clip's length, which the mixer's start code
    // recognises and rewinds to 0.
    v.pos = ended ? double(len) : pos;
    return ended;
}

}  // namespace

bool renderVoice(MixerVoice& v, float* out, int frames, int outChannels, int mixRate) {
    const int from = v.blockOffset;
    const int count = frames - from;
    // With nothing to play the voice is reported as ended, so the mixer stops it. This also guards
    // the paths below against a null clip and a modulo by zero.
    if (!v.clip || v.clip->frames() == 0) return true;
    if (count <= 0) return false;
    // Clip frames per output frame: a 44100 Hz clip at pitch 1 in a 48000 Hz mix gives 0.91875,
    // and a 48000 Hz clip gives exactly 1.
    const double step = v.pitch * double(v.clip->sampleRate()) / double(mixRate);
    const float g0 = v.gain;
    // Spread over the frames actually filled, so a voice that starts mid-block still completes its
    // ramp by the block's end.
    const float dg = (v.volume - g0) / float(count);
    v.gain = v.volume;
    float* dst = out + size_t(from) * outChannels;
    // Both conditions are needed: at step 1 from a fractional position, every output frame still
    // falls between two clip frames.
    if (step == 1.0 && v.pos == std::floor(v.pos))
        return copyPath(v, dst, count, outChannels, g0, dg);
    return sincPath(v, dst, count, outChannels, step, g0, dg);
}

}  // namespace engine
