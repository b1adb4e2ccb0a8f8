#pragma once

// The error numbers that failures carry, the same wherever a failure comes
// from: the error report and the automation link show them, clients and
// tests compare them. Declared here once, for both programs.
namespace vantor::errors {

// Run-time errors.
constexpr int InvalidProcedureCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int SubscriptOutOfRange = 9;
constexpr int DivisionByZero = 11;
constexpr int TypeMismatch = 13;
constexpr int FileNotFound = 53;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccessError = 75;
constexpr int PathNotFound = 76;
constexpr int ObjectNotSet = 91;
constexpr int ObjectRequired = 424;
constexpr int InvalidPicture = 481;
constexpr int FileNameBufferTooSmall = 20476;
constexpr int IndexOutOfBounds = 35600;

// Automation: creating and reaching objects, and calls on them.
constexpr int CannotCreateObject = 429;
constexpr int NoRunningInstance = 429;
constexpr int UnknownMember = 438;
constexpr int AutomationError = 440;
constexpr int WrongArguments = 450;
constexpr int ServerUnavailable = 462;

// Failures that the plan application itself reports.
constexpr int MethodFailed = 1004;
constexpr int InvalidArgument = 1101;
// The plan is protected by a password for reading and none, or a wrong one,
// was given: the caller may ask for it and open the file again.
constexpr int ReadPasswordNeeded = 1102;

} // namespace vantor::errors
