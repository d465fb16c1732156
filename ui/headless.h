#pragma once
// `orvande COMMAND [options]`: the program run without a display. The window is
// created on Qt's offscreen platform and started as usual; the options and the
// command then work through its own handlers, so that every file is the one the
// window writes for the same settings. The animation advances one tick handler
// call at a time, never by the clock, so that a run always gives the same result.
//
// Exit status: 0 done, 1 the program reported a failure (its messages went to
// standard error), 2 the command line is wrong.
namespace orv {

int RunHeadless(int argc, char** argv);

}  // namespace orv
