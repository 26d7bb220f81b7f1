// Placeholder: replaced by the sound layer.
#include "audio/music.h"
namespace audio {
bool UseSilentDevice = false;
void StartMusic(int, int) {}
void PlayMusic() {}
uint32_t MusicPosition() { return 0; }
void StopMusic() {}
}
