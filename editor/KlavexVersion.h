#pragma once

// The program version shown by the interface ("v.1.0.0") and the about screen.
namespace Klavex
{
inline constexpr const char* versionString = "1.0.0";
}
