/* A silent OpenAL: one device and one context that play nothing. Buffers and sources are only
 * numbers; every source reports itself stopped, so nothing waits for it. */
#define AL_API __declspec(dllexport)
/* Both macros must be set before the headers are included, so that the declarations there carry
   the same export attribute as the definitions below. */
#define ALC_API __declspec(dllexport)
#include <AL/al.h>
#include <AL/alc.h>

#include <string.h>

/* Only the addresses of these two are used, as non-null handles that need no allocation or
   freeing. Callers must treat them as opaque, since neither is a real device or context structure. */
static int device;
static int context;
/* Starts at 1 because 0 is OpenAL's "no buffer" value. */
static ALuint nextName = 1;

/* Buffers and sources draw on the same counter, so a buffer and a source get different numbers.
   Asking first for two buffers and then for one source gives 1, 2 and 3. Deleting a name does not
   put it back into use. */
static void makeNames(ALsizei n, ALuint* names) {
    for (ALsizei i = 0; i < n; ++i)
        names[i] = nextName++;
}

ALCdevice* ALC_APIENTRY alcOpenDevice(const ALCchar* name) {
    (void)name;
    return (ALCdevice*)&device;
}
/* True only for the handle that alcOpenDevice gives out, and false for NULL. */
ALCboolean ALC_APIENTRY alcCloseDevice(ALCdevice* d) {
    return d == (ALCdevice*)&device;
}
ALCcontext* ALC_APIENTRY alcCreateContext(ALCdevice* d, const ALCint* attributes) {
    (void)attributes;
    /* A NULL device yields no context, so a failed open still shows up here. */
    return d ? (ALCcontext*)&context : NULL;
}
void ALC_APIENTRY alcDestroyContext(ALCcontext* c) {
    (void)c;
}
ALCboolean ALC_APIENTRY alcMakeContextCurrent(ALCcontext* c) {
    (void)c;
    return ALC_TRUE;
}
void ALC_APIENTRY alcGetIntegerv(ALCdevice* d, ALCenum what, ALCsizei size, ALCint* values) {
    (void)d;
    (void)what;
    /* size counts integers, not bytes, hence the multiplication: two 4-byte values clear 8 bytes. */
    if (values)
        memset(values, 0, (size_t)size * sizeof *values);
}
const ALCchar* ALC_APIENTRY alcGetString(ALCdevice* d, ALCenum what) {
    (void)d;
    (void)what;
    return "";
}
ALCboolean ALC_APIENTRY alcIsExtensionPresent(ALCdevice* d, const ALCchar* name) {
    (void)d;
    (void)name;
    return ALC_FALSE;
}
/* No capture device exists. */
ALCdevice* ALC_APIENTRY alcCaptureOpenDevice(const ALCchar* name, ALCuint rate, ALCenum format,
                                             ALCsizei size) {
    (void)name;
    (void)rate;
    (void)format;
    (void)size;
    return NULL;
}
ALCboolean ALC_APIENTRY alcCaptureCloseDevice(ALCdevice* d) {
    (void)d;
    return ALC_FALSE;
}
void ALC_APIENTRY alcCaptureStart(ALCdevice* d) {
    (void)d;
}
void ALC_APIENTRY alcCaptureStop(ALCdevice* d) {
    (void)d;
}
void ALC_APIENTRY alcCaptureSamples(ALCdevice* d, ALCvoid* buffer, ALCsizei samples) {
    (void)d;
    (void)buffer;
    (void)samples;
}

/* No call records an error, so a caller that checks after each step carries on. */
ALenum AL_APIENTRY alGetError(void) {
    return AL_NO_ERROR;
}
ALboolean AL_APIENTRY alIsExtensionPresent(const ALchar* name) {
    (void)name;
    return AL_FALSE;
}
/* Zero is the answer for an unknown name, so formats looked up by name appear to be unavailable. */
ALenum AL_APIENTRY alGetEnumValue(const ALchar* name) {
    (void)name;
    return 0;
}
void AL_APIENTRY alGenBuffers(ALsizei n, ALuint* names) {
    makeNames(n, names);
}
void AL_APIENTRY alDeleteBuffers(ALsizei n, const ALuint* names) {
    (void)n;
    (void)names;
}
/* The samples are neither read nor kept, so the caller's memory is not needed after the call. */
void AL_APIENTRY alBufferData(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size,
                              ALsizei rate) {
    (void)buffer;
    (void)format;
    (void)data;
    (void)size;
    (void)rate;
}
void AL_APIENTRY alGetBufferi(ALuint buffer, ALenum what, ALint* value) {
    (void)buffer;
    (void)what;
    *value = 0;
}
void AL_APIENTRY alGenSources(ALsizei n, ALuint* names) {
    makeNames(n, names);
}
void AL_APIENTRY alDeleteSources(ALsizei n, const ALuint* names) {
    (void)n;
    (void)names;
}
void AL_APIENTRY alSourcef(ALuint source, ALenum what, ALfloat value) {
    (void)source;
    (void)what;
    (void)value;
}
void AL_APIENTRY alSource3f(ALuint source, ALenum what, ALfloat x, ALfloat y, ALfloat z) {
    (void)source;
    (void)what;
    (void)x;
    (void)y;
    (void)z;
}
void AL_APIENTRY alSourcei(ALuint source, ALenum what, ALint value) {
    (void)source;
    (void)what;
    (void)value;
}
void AL_APIENTRY alGetSourcef(ALuint source, ALenum what, ALfloat* value) {
    (void)source;
    (void)what;
    *value = 0.0f;
}
void AL_APIENTRY alGetSource3f(ALuint source, ALenum what, ALfloat* x, ALfloat* y, ALfloat* z) {
    (void)source;
    (void)what;
    *x = *y = *z = 0.0f;
}
/* The state is stopped even straight after alSourcePlay, as no per-source state is stored. Other
   queries give 0, so a count of processed buffers is zero as well. */
void AL_APIENTRY alGetSourcei(ALuint source, ALenum what, ALint* value) {
    (void)source;
    *value = what == AL_SOURCE_STATE ? AL_STOPPED : 0;
}
void AL_APIENTRY alSourcePlay(ALuint source) {
    (void)source;
}
void AL_APIENTRY alSourcePause(ALuint source) {
    (void)source;
}
void AL_APIENTRY alSourceStop(ALuint source) {
    (void)source;
}
void AL_APIENTRY alSourceQueueBuffers(ALuint source, ALsizei n, const ALuint* buffers) {
    (void)source;
    (void)n;
    (void)buffers;
}
void AL_APIENTRY alSourceUnqueueBuffers(ALuint source, ALsizei n, ALuint* buffers) {
    (void)source;
    (void)n;
    (void)buffers;
}
/* Listener settings are dropped and change no answer given elsewhere. */
void AL_APIENTRY alListenerf(ALenum what, ALfloat value) {
    (void)what;
    (void)value;
}
void AL_APIENTRY alListener3f(ALenum what, ALfloat x, ALfloat y, ALfloat z) {
    (void)what;
    (void)x;
    (void)y;
    (void)z;
}
void AL_APIENTRY alListenerfv(ALenum what, const ALfloat* values) {
    (void)what;
    (void)values;
}
