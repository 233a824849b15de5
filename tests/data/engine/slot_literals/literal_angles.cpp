// Lines the angle check must list (3 to 6) and lines it must pass (8 to 11); never compiled.
void angles(float x, double y) {
  const float d = x * 57.29578f;
  const double r = y * 0.017453292519943295;
  const double p = std::acos(-1.0);
  const float t = 2.0f * 3.14159265f * x;
  // A turn is 6.28318 radians.
  const double q = Vardex_Constants::Pi * y;
  const double w = 13.14159;
  write("57.29578");
}
