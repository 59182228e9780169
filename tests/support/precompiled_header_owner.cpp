// The test programs' shared precompiled header is built with this file's flags.
