#pragma once

// Descriptors the server was started with beyond what it was given: the program's are all
// close-on-exec, but a program or library that embeds ours may hold one that is not (an output
// folder, a socket). A confined server must hold none of them.
namespace office::server {

// Closes every descriptor above standard error except `keep`. False when they could not be
// closed.
bool closeInheritedDescriptors(int keep);

} // namespace office::server
