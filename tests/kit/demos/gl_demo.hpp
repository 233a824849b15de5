// The OpenGL family's demo: one scene drawn through the kit's GL targets, a white sphere of radius 0.6 lit by light 0
// on a dark blue background.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

namespace kit_demo {

// The scene: a white sphere of radius 0.6 lit by light 0 from the front, on a dark blue background.
inline void sphere_scene() {
  glClearColor(0.0f, 0.0f, 0.3f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1.25, 1.25, -1.0, 1.0, -10.0, 10.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  const GLfloat position[] = {0.0f, 0.0f, 5.0f, 0.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  const GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);
  GLUquadric* q = gluNewQuadric();
  gluQuadricNormals(q, GLU_SMOOTH);
  gluSphere(q, 0.6, 32, 16);
  gluDeleteQuadric(q);
  glDisable(GL_LIGHTING);
}

}  // namespace kit_demo
