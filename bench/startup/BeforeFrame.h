#pragma once
// The work a bench program does after it starts and before it makes its main frame.
void BeforeFrame();
