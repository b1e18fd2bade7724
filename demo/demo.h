// The program's main routine: the start-up steps and the fixed show sequence.
#pragma once

void StartUpSteps();
void RunDemo();

// The files the show reads by name: the loose resources and the module.
constexpr const char* DataFileNames[] = {"QUORDEMO.FNT", "QUORDEMO.PCX", "QUORDEMO.TXT",
                                         "Quordemo.mod"};
