#pragma once

// The widgets drawn from pictures of the embedded resources.
#include "ui/ImgAnimation.h"
#include "ui/ImgRotaryKnob.h"
#include "ui/ImgToggleButton.h"
#include "ui/ImgVerticalSlider.h"
#include "ui/QelImageSlideSelector.h"
#include "ui/SingleFrameImgButton.h"
