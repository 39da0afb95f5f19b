// The four file callbacks through which the kit reads a sound from a web
// download while it arrives: the kit's "file name" is the download itself.
// They run on the kit's stream thread and take the download's lock around
// every access to its bytes.
#pragma once

#include "platform/audio/AudioKit.h"

class WWW;

struct AudioWebStreamFile
{
    static void FillCallbacks(qaudio::CreateSoundExInfo& info);

    static qaudio::Result Open(const char* name, int unicode, unsigned int* filesize, void** handle, void** userdata);
    static qaudio::Result Close(void* handle, void* userdata);
    static qaudio::Result Read(void* handle, void* buffer, unsigned int sizebytes, unsigned int* bytesread, void* userdata);
    static qaudio::Result Seek(void* handle, unsigned int pos, void* userdata);
};
