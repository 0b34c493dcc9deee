// The audio layer's optional parts live in modules beside libqm_platform.so, loaded the
// first time they are needed, so that a program start never pays for the libraries they
// bring.
#pragma once

namespace qm::audio {

// The module `name` from the folder of libqm_platform.so, loaded for the rest of the
// process (what it made may outlive any caller); nullptr when it cannot be loaded.
void* LoadPlatformModule(const char* name);

}  // namespace qm::audio
