#pragma once

// The widgets drawn with graphics primitives.
#include "ui/NeedleVuMeter.h"
#include "ui/QelCustomKnob.h"
#include "ui/QelCustomSlider.h"
#include "ui/QelPadXY.h"
#include "ui/QelRockerSwitch.h"
#include "ui/QelVuMeter2.h"
#include "ui/SquareButton.h"
