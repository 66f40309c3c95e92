// loudness.h: the loudness meter of the chart tool's mix report, measured with libebur128.
#pragma once

#include "mix_report.h"

namespace chartkit {

// Integrated loudness, loudness range and weighted power of mono 44100 Hz signals.
Meter LoudnessMeter();

}  // namespace chartkit
