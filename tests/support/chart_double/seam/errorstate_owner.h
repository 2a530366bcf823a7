// The owner that errorstate.cpp sees when the chart double compiles it: this folder comes first
// on that one file's include path, in front of the real handler's header of the same name.
#pragma once

#include <recording_owner.h>
