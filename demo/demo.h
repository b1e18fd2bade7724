// The program's main routine: the start-up steps and the fixed show sequence.
#pragma once

void StartUpSteps();
void RunDemo();
