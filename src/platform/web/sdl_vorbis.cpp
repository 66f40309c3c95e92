// sdl_vorbis.cpp: the Ogg Vorbis decoder of the browser's sound (sdl_audio.cpp): stb_vorbis,
// compiled from Debian's copy of it (libstb-dev), reading from memory only.
#define STB_VORBIS_NO_STDIO 1
#define STB_VORBIS_NO_PUSHDATA_API 1
#include <stb_vorbis.h>
