#pragma once

// Writes a content set of any size for the sample game into a data folder, for benchmarks:
// tarvel-demo-server --generate-content --out DIR [--articles N] [--images M] [--galleries G]
//   [--gallery-images K] [--videos V] [--feeditems F]
class ContentGenerator {
public:
    // Exit code: 0 when written, 2 for bad options.
    static int run(int argc, char** argv);
};
