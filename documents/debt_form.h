#pragma once
// "Долг": the form of one debt, on the calling list's thread with its Fall
// buffer and request.

void Form_Fall();
