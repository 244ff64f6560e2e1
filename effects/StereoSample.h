#pragma once

// One computed output pair; the chain is stereo from the ping-pong delay onwards.
struct StereoSample
{
    float left = 0.0f;
    float right = 0.0f;
};
