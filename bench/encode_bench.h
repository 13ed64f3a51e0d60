#pragma once

namespace norvaldi::bench {

// "codec_bench encode [FILE.png...]": times the PNG writer against libpng with the same
// settings (level 9, no filter, no interlace) and against deflate alone on the same filtered
// rows, in one run, and prints the times and ratios. Without files it encodes the generated
// photograph-like and palette images. Returns the exit status.
int RunEncodeBench(int fileCount, char** files);

}  // namespace norvaldi::bench
