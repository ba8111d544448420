#pragma once
// A stand-in for Main::IntroActionOk, which the intro's state steps define (app/screens/Intro.cpp)
// and which this branch's tests and benchmarks of the intro view need to link. It does what the
// state steps do when the intro's animation ends: state 6 when the intro still waits for the info
// request (5), else 30. The definition is weak, so a program that also links the real one uses
// that. Include this header in exactly one source file of a program.

#include "app/controller/Main.h"

namespace mirvella {

__attribute__((weak)) void Main::IntroActionOk()
{
    state = state == states::kIntro ? states::kIntroWaitsForInfo : states::kSetup;
}

} // namespace mirvella
